// The campaign loadout lists and their file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/efile.h"
#include "base/file.h"
#include "platform/le.h"
#include "base/mem.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "base/app.h"
#include "world/orf.h"
#include "platform/window.h"

namespace {

// Game mode 1 is the quick mission, in which no stock is kept.
bool Quick(void) { return menu_Process.mnu_quick.mnu_GameMode == 1; }

// Slot 3 gives the product's slot prefix followed by "03.cmp".
void FileName(int32_t slot, char* out, size_t size) {
    snprintf(out, size, "%s%02d.cmp", app_ProductRecord.slotPrefix, (int)slot);
}

// A null list finds nothing; keys are compared as 16-bit values.
MnuCampPair* Find(MnuCampList* l, int32_t key) {
    if (!l) return nullptr;
    for (int32_t i = 0; i < l->count; i++)
        if (l->pairs[i].key == (uint16_t)key) return &l->pairs[i];
    return nullptr;
}

// The array grows by one pair per call; if the allocation fails the list is unchanged and the
// store is not recorded.
void Append(MnuCampList* l, int32_t key, int32_t count) {
    uint32_t bytes = (uint32_t)(l->count + 1) * sizeof(MnuCampPair);
    void* grown = l->pairs ? mem_Realloc(l->pairs, bytes, 4) : mem_AllocEx(bytes, 4, "mnuCamp OrfLoadout");
    if (!grown) return;
    l->pairs = static_cast<MnuCampPair*>(grown);
    l->pairs[l->count++] = MnuCampPair{(uint16_t)key, (uint16_t)count, 0};
}

// -5 gives 0 and 70000 gives 65535.
uint16_t Clamp16(int32_t v) { return (uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

}  // namespace

// Every list is emptied and the magic set, whether or not it held pairs.
void mnu_CampLoadoutFree(void) {
    for (MnuCampList& l : menu_Process.mnu_camp.mnu_CampLoadout.lists) {
        if (l.pairs) mem_Free(l.pairs);
        l = MnuCampList{};
    }
    menu_Process.mnu_camp.mnu_CampLoadout.magic = MNU_CAMP_MAGIC;
}

int32_t mnu_CampLoadoutCount(void* list, int32_t storeKey) {
    // In a quick mission every store reports a count of 1; in a campaign a store not in the list
    // reports 0.
    if (Quick()) return 1;
    MnuCampPair* p = Find(static_cast<MnuCampList*>(list), storeKey);
    return p ? p->count : 0;
}

// A store not yet listed is added even when its count is 0.
void mnu_CampLoadoutSet(void* list, int32_t storeKey, int32_t count) {
    if (Quick() || !list) return;
    MnuCampList* l = static_cast<MnuCampList*>(list);
    if (MnuCampPair* p = Find(l, storeKey))
        p->count = Clamp16(count);
    else
        Append(l, storeKey, Clamp16(count));
}

// Returns the new count of a listed store, 1 in quick mode or with no list, and otherwise the
// delta itself: a store not listed is added only for a positive delta, so -3 returns -3 and
// changes nothing.
int32_t mnu_CampLoadoutAdjust(void* list, int32_t storeKey, int32_t delta) {
    if (Quick() || !list) return 1;
    MnuCampList* l = static_cast<MnuCampList*>(list);
    if (MnuCampPair* p = Find(l, storeKey)) {
        p->count = Clamp16((int32_t)p->count + delta);
        return p->count;
    }
    if (delta > 0) Append(l, storeKey, Clamp16(delta));
    return delta;
}

void mnu_CampLoadoutFromMission(void* list, const char* missionFile) {
    MnuCampList* l = static_cast<MnuCampList*>(list);
    // A missing or unreadable mission file leaves the list as it was; once the file loads, the old
    // list is replaced even if the allocation then fails and leaves it empty.
    if (!l || !missionFile || !file_Exists(missionFile)) return;
    _ORF* m = orf_Load(missionFile, 0);
    if (!m) return;
    if (l->pairs) mem_Free(l->pairs);
    *l = MnuCampList{};
    uint32_t n = m->array2.count;
    if (n > 0) {
        l->pairs = static_cast<MnuCampPair*>(mem_AllocEx(n * sizeof(MnuCampPair), 4, "mnuCamp OrfLoadout"));
        if (l->pairs) {
            LeReader r(m->array2.records, (size_t)n * ORF_ARRAY2_SIZE);
            for (uint32_t i = 0; i < n; i++) {
                l->pairs[i].key = r.u16();
                l->pairs[i].count = r.u16();
                l->pairs[i].word = 0;
                r.u32();
            }
            l->count = (int32_t)n;
        }
    }
    orf_Free(m);
}

// Layout: the magic, then for each list a 32-bit count followed by its pairs, each a 16-bit key, a
// 16-bit count and a 32-bit word, all little-endian.
std::vector<uint8_t> mnu_CampLoadoutImage(void) {
    LeWriter w;
    w.u32(MNU_CAMP_MAGIC);
    for (const MnuCampList& l : menu_Process.mnu_camp.mnu_CampLoadout.lists) {
        w.u32((uint32_t)l.count);
        for (int32_t i = 0; i < l.count; i++) {
            w.u16(l.pairs[i].key);
            w.u16(l.pairs[i].count);
            w.u32(l.pairs[i].word);
        }
    }
    return w.buf;
}

int32_t mnu_CampLoadoutParse(const uint8_t* data, size_t size) {
    // Lists are emptied first, so any rejected image leaves them empty.
    mnu_CampLoadoutFree();
    LeReader r(data, size);
    if (!data || r.u32() != MNU_CAMP_MAGIC || !r.ok()) return 0;
    for (MnuCampList& l : menu_Process.mnu_camp.mnu_CampLoadout.lists) {
        uint32_t n = r.u32();
        // The count must fit the bytes left.
        if (!r.ok() || n > r.remaining() / 8) {
            mnu_CampLoadoutFree();
            return 0;
        }
        for (uint32_t i = 0; i < n; i++) {
            uint16_t key = r.u16(), count = r.u16();
            r.u32();
            // A key repeated within one list keeps its last count; the stored word is not kept.
            if (MnuCampPair* p = Find(&l, key))
                p->count = count;
            else
                Append(&l, key, count);
        }
    }
    return 1;
}

// Returns 0 when the file is absent, -1 when it is larger than maxSize or cannot be read whole,
// and 1 with the bytes in image; image is empty after any failure.
int32_t mnu_FileRead(const char* name, std::vector<uint8_t>* image, size_t maxSize) {
    image->clear();
    if (!file_ExistsOnDisk(name)) return 0;
    int32_t size = file_SizeOnDisk(name);
    if (size < 0 || (size_t)size > maxSize) return -1;
    image->resize((size_t)size);
    if (file_LoadRaw(name, image->data(), image->size()) != size) {
        image->clear();
        return -1;
    }
    return 1;
}

void mnu_FileSetAside(const char* name, const char* what) {
    char bad[128];
    char text[400];
    // The damaged file is renamed to a free ".bad" name; the player sees both a line on stderr and
    // a message box.
    if (efile_FreeCopyName(name, ".bad", bad, sizeof bad) == 0 && std::rename(name, bad) == 0) {
        fprintf(stderr, "krx: the %s file %s is damaged; it is kept as %s\n", what, name, bad);
        snprintf(text, sizeof text, "The %s file %s is damaged and could not be read; it is kept as %s.", what, name,
                 bad);
    } else {
        // No free name: the file stays where it is, untouched.
        fprintf(stderr, "krx: the %s file %s is damaged and could not be set aside\n", what, name);
        snprintf(text, sizeof text, "The %s file %s is damaged and could not be read.", what, name);
    }
    plat_MessageBox(app_Process.app_MainHwnd, text, app_Process.app_Title, MB_OK | MB_ICONWARNING);
}

int32_t mnu_FileSaveReplace(const char* name, const std::vector<uint8_t>& image) {
    char temp[80];
    snprintf(temp, sizeof temp, "%s.tmp", name);
    // Written aside and renamed over the old file, so a failed write keeps it.
    errno = 0;
    if (file_SaveRaw(temp, image.data(), (int32_t)image.size()) != 0 || std::rename(temp, name) != 0) {
        const int error = errno;
        std::remove(temp);
        errno = error;
        return 0;
    }
    return 1;
}

namespace {

// The slot files whose last write failed and was reported: a full disk
// fails every save of a session, and the player is told once per file
// until a write of it succeeds again.
struct UnsavedFiles {
    // Up to 8 names of 64 characters; a name cleared after a good write frees its entry for reuse.
    char names[8][64];
    int32_t count;
};
UnsavedFiles g_unsaved = {};

// Looking up the empty string finds a freed entry.
int32_t UnsavedIndex(const char* name) {
    for (int32_t i = 0; i < g_unsaved.count; i++)
        if (strcmp(g_unsaved.names[i], name) == 0) return i;
    return -1;
}

}  // namespace

int32_t mnu_FileSave(const char* name, const char* what, const std::vector<uint8_t>& image) {
    return mnu_FileSaveReport(name, what, mnu_FileSaveReplace(name, image));
}

// A good write forgets the file so its next failure is reported again. Every failure goes to
// stderr, but the message box appears only on the first failure of a file; when all 8 entries are
// taken the name cannot be remembered and every failure of it shows the box.
int32_t mnu_FileSaveReport(const char* name, const char* what, int32_t saved) {
    const int32_t known = UnsavedIndex(name);
    if (saved) {
        if (known >= 0) g_unsaved.names[known][0] = 0;
        return 1;
    }
    const char* why = errno ? strerror(errno) : "cannot be written";
    const bool kept = file_ExistsOnDisk(name) != 0;
    fprintf(stderr, "krx: the %s file %s could not be written (%s)%s\n", what, name, why,
            kept ? "; the old one is kept" : "");
    if (known >= 0) return 0;
    int32_t slot = UnsavedIndex("");
    if (slot < 0 && g_unsaved.count < (int32_t)(sizeof g_unsaved.names / sizeof g_unsaved.names[0]))
        slot = g_unsaved.count++;
    if (slot >= 0) snprintf(g_unsaved.names[slot], sizeof g_unsaved.names[slot], "%s", name);
    char text[400];
    snprintf(text, sizeof text, "The %s file %s could not be written (%s)%s", what, name, why,
             kept ? "; the old file is kept." : ".");
    plat_MessageBox(app_Process.app_MainHwnd, text, app_Process.app_Title, MB_OK | MB_ICONWARNING);
    return 0;
}

// An existing file is parsed; one that is too big, unreadable or malformed is set aside and the
// slot plays on with empty lists, returning 0. A slot with no file fills each campaign's list from
// its first mission and saves it, so the next load reads the file.
int32_t mnu_CampLoadoutLoad(int32_t slot) {
    mnu_CampLoadoutFree();
    char name[64];
    FileName(slot, name, sizeof name);
    std::vector<uint8_t> image;
    // Files over 0x1000000 bytes (16 MiB) are treated as damaged.
    int32_t read = mnu_FileRead(name, &image, 0x1000000);
    if (read != 0) {
        if (read > 0 && mnu_CampLoadoutParse(image.data(), image.size())) return 1;
        // Kept for a look; the slot plays on with empty lists.
        mnu_FileSetAside(name, "campaign");
        mnu_CampLoadoutFree();
        return 0;
    }
    for (int32_t c = 1; c <= MNU_CAMP_LISTS; c++) {
        char mission[64];
        snprintf(mission, sizeof mission, app_ProductRecord.missionPattern, (int)c, 1);
        mnu_CampLoadoutFromMission(&menu_Process.mnu_camp.mnu_CampLoadout.lists[c - 1], mission);
    }
    mnu_CampLoadoutSave(slot);
    return 1;
}

int32_t mnu_CampLoadoutSave(int32_t slot) {
    char name[64];
    FileName(slot, name, sizeof name);
    return mnu_FileSave(name, "campaign", mnu_CampLoadoutImage());
}

// Clears the lists in memory as well as deleting the slot's file.
void mnu_CampLoadoutDelete(int32_t slot) {
    mnu_CampLoadoutFree();
    char name[64];
    FileName(slot, name, sizeof name);
    file_Delete(name);
}
