// The menu context's tables: name order, lookups, adders, growth, release,
// and the reset and shutdown of the engine.
//
// The tables themselves live outside the game heaps: the shutdown releases
// the heap mark (with everything loaded above it) before it frees the
// tables, so a table must never be one of those blocks.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "base/filetable.h"
#include "base/life.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "menu/menu.h"
#include "menu/mnu.h"
#include "menu/menu_state.h"
#include "world/level.h"

namespace {

// Every record starts with its 64-byte name.
const char* NameOf(const void* table, size_t size, int32_t i) {
    // Records are stored back to back, each size bytes long, with the name at offset 0, so a
    // record's address is also its name.
    return static_cast<const char*>(table) + size * static_cast<size_t>(i);
}

// The qsort comparator uses the same inverted order as Search, so the order Sort produces is the
// order Search expects.
int CompareRecords(const void* a, const void* b) {
    return mnu_NameCompare(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The whole capacity is sorted, free slots included. Empty names compare as greatest under
// mnu_NameCompare, so free slots gather at the end.
void Sort(void* table, size_t size, int32_t capacity) {
    if (table && capacity > 1) qsort(table, static_cast<size_t>(capacity), size, CompareRecords);
}

// Binary search over the whole capacity. The empty name would find a free
// slot: nobody looks that up.
void* Search(void* table, size_t size, int32_t capacity, const char* name) {
    // Binary search only works on a table in Sort order. A record put into a free slot by an adder
    // may be missed until the table is sorted again, which is why mnu_ImageAreaCreate sorts before
    // its find.
    if (!table || !name || !name[0]) return nullptr;
    int32_t lo = 0, hi = capacity - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const char* n = NameOf(table, size, mid);
        // A negative result means the name sorts before the middle record in the table's inverted
        // order, so the search continues in the lower half.
        int32_t c = mnu_NameCompare(name, n);
        if (c == 0) return const_cast<char*>(n);
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// A case-insensitive scan that returns the first matching name. It serves the tables that adders
// fill without sorting.
void* Linear(void* table, size_t size, int32_t capacity, const char* name) {
    if (!table || !name || !name[0]) return nullptr;
    for (int32_t i = 0; i < capacity; i++) {
        const char* n = NameOf(table, size, i);
        if (strcasecmp(n, name) == 0) return const_cast<char*>(n);
    }
    return nullptr;
}

// Grows the array by `step` zero-filled records; false when memory is short.
bool ArrayGrow(void** table, size_t size, int32_t* capacity, int32_t step) {
    // The byte count is computed in size_t. With capacity 8 and step 8, the table becomes 16
    // records, and the 8 new ones are zeroed starting at offset 8*size.
    size_t count = static_cast<size_t>(*capacity) + static_cast<size_t>(step);
    void* grown = realloc(*table, count * size);
    // When realloc fails, the old block, the table pointer and the capacity are all left
    // unchanged.
    if (!grown) return false;
    // Zeroed records have empty names, which is exactly what marks a slot as free.
    memset(static_cast<char*>(grown) + static_cast<size_t>(*capacity) * size, 0, static_cast<size_t>(step) * size);
    *table = grown;
    *capacity = static_cast<int32_t>(count);
    return true;
}

// The first free slot (empty name), growing the table when there is none.
void* FreeSlot(void** table, size_t size, int32_t* capacity, int32_t step) {
    // Returns the first record whose name is empty. After a Sort, these are the last records.
    for (int32_t i = 0; i < *capacity; i++) {
        char* n = const_cast<char*>(NameOf(*table, size, i));
        if (!n[0]) return n;
    }
    // The new records start at the old capacity, so the first of them is returned as the free
    // slot.
    int32_t old = *capacity;
    if (!ArrayGrow(table, size, capacity, step)) return nullptr;
    return const_cast<char*>(NameOf(*table, size, old));
}

enum Repeat { KEEP, OVERWRITE };

// Adder of the binary-searched tables: a name already found is kept or
// overwritten; a new one takes the first free slot.
void* AddSearched(void** table, size_t size, int32_t* capacity, int32_t step, const void* record, Repeat repeat) {
    if (!record) return nullptr;
    const char* name = static_cast<const char*>(record);
    // A record with an empty name skips the search and is copied into a free slot.
    if (void* found = name[0] ? Search(*table, size, *capacity, name) : nullptr) {
        // With KEEP, the existing record is returned untouched and the passed record is dropped.
        // With OVERWRITE, the whole record is replaced.
        if (repeat == OVERWRITE) memcpy(found, record, size);
        return found;
    }
    void* slot = FreeSlot(table, size, capacity, step);
    if (slot) memcpy(slot, record, size);
    return slot;
}

// Adder of the linearly searched tables: a repeated name replaces the record.
void* AddLinear(void** table, size_t size, int32_t* capacity, int32_t step, const void* record) {
    if (!record) return nullptr;
    // A name already present is replaced in place. Otherwise the record takes the first free slot,
    // growing the table if needed.
    void* slot = Linear(*table, size, *capacity, static_cast<const char*>(record));
    if (!slot) slot = FreeSlot(table, size, capacity, step);
    if (slot) memcpy(slot, record, size);
    return slot;
}

// Lets the void** helpers write a realloc result straight back into the typed table field.
template <typename T>
void** Slot(T** table) {
    return reinterpret_cast<void**>(table);
}

template <typename T>
void FreeTable(T** table, int32_t* capacity) {
    free(*table);
    *table = nullptr;
    *capacity = 0;
}

}  // namespace

// Compares case-insensitively and treats null as the empty string, with the sign inverted: "a"
// against "b" gives 1. Tables therefore sort from Z to A, with empty names last.
int32_t mnu_NameCompare(const char* a, const char* b) {
    int r = strcasecmp(a ? a : "", b ? b : "");
    return r < 0 ? 1 : (r > 0 ? -1 : 0);
}

// Defines a name lookup over a context table's whole capacity, using the given search routine. It
// returns null without a context.
#define MNU_TABLE_FIND(Fn, T, field, cap, how)                                                   \
    T* Fn(MnuContext* c, const char* name) {                                                     \
        if (!c) return nullptr;                                                                  \
        return static_cast<T*>(how(c->field, sizeof(T), c->cap, name));                          \
    }
// All these lookups use binary search, so each table must be sorted with its matching Sort routine
// after records are added.
MNU_TABLE_FIND(mnu_WindowFind, MnuWindow, windows, windowCount, Search)
MNU_TABLE_FIND(mnu_ImageFind, MnuImage, images, imageCount, Search)
MNU_TABLE_FIND(mnu_ImageAreaFind, MnuImageArea, imageAreas, imageAreaCount, Search)
MNU_TABLE_FIND(mnu_ButtonFind, MnuButton, buttons, buttonCount, Search)
MNU_TABLE_FIND(mnu_FontFind, MnuFont, fonts, fontCount, Search)
MNU_TABLE_FIND(mnu_RgbFind, MnuRgb, rgbs, rgbCount, Search)
MNU_TABLE_FIND(mnu_TextAreaFind, MnuTextArea, textAreas, textAreaCount, Search)
MNU_TABLE_FIND(mnu_StringFind, MnuString, strings, stringCount, Search)
MNU_TABLE_FIND(mnu_CursorFind, MnuCursor, cursors, cursorCount, Search)
MNU_TABLE_FIND(mnu_SoundEventFind, MnuSoundEvent, soundEvents, soundEventCount, Search)
MNU_TABLE_FIND(mnu_ScrollFind, MnuScroll, scrolls, scrollCount, Search)
MNU_TABLE_FIND(mnu_EntryFind, MnuEntry, entries, entryCount, Search)
#undef MNU_TABLE_FIND

#define MNU_TABLE_SORT(Fn, T, field, cap) \
    void Fn(MnuContext* c) {              \
        if (c) Sort(c->field, sizeof(T), c->cap); \
    }
MNU_TABLE_SORT(mnu_WindowsSort, MnuWindow, windows, windowCount)
MNU_TABLE_SORT(mnu_ImagesSort, MnuImage, images, imageCount)
MNU_TABLE_SORT(mnu_ImageAreasSort, MnuImageArea, imageAreas, imageAreaCount)
MNU_TABLE_SORT(mnu_ButtonsSort, MnuButton, buttons, buttonCount)
MNU_TABLE_SORT(mnu_FontsSort, MnuFont, fonts, fontCount)
MNU_TABLE_SORT(mnu_RgbsSort, MnuRgb, rgbs, rgbCount)
MNU_TABLE_SORT(mnu_TextAreasSort, MnuTextArea, textAreas, textAreaCount)
MNU_TABLE_SORT(mnu_StringsSort, MnuString, strings, stringCount)
MNU_TABLE_SORT(mnu_CursorsSort, MnuCursor, cursors, cursorCount)
MNU_TABLE_SORT(mnu_SoundEventsSort, MnuSoundEvent, soundEvents, soundEventCount)
MNU_TABLE_SORT(mnu_ScrollsSort, MnuScroll, scrolls, scrollCount)
MNU_TABLE_SORT(mnu_EntriesSort, MnuEntry, entries, entryCount)
#undef MNU_TABLE_SORT

#define MNU_TABLE_FREE(Fn, field, cap) \
    void Fn(MnuContext* c) {           \
        if (c) FreeTable(&c->field, &c->cap); \
    }
MNU_TABLE_FREE(mnu_WindowsFree, windows, windowCount)
MNU_TABLE_FREE(mnu_ImagesFree, images, imageCount)
MNU_TABLE_FREE(mnu_ImageAreasFree, imageAreas, imageAreaCount)
MNU_TABLE_FREE(mnu_ButtonsFree, buttons, buttonCount)
MNU_TABLE_FREE(mnu_RgbsFree, rgbs, rgbCount)
MNU_TABLE_FREE(mnu_TextAreasFree, textAreas, textAreaCount)
MNU_TABLE_FREE(mnu_StringsFree, strings, stringCount)
MNU_TABLE_FREE(mnu_CursorsFree, cursors, cursorCount)
MNU_TABLE_FREE(mnu_SoundEventsFree, soundEvents, soundEventCount)
MNU_TABLE_FREE(mnu_ScrollsFree, scrolls, scrollCount)
MNU_TABLE_FREE(mnu_EntriesFree, entries, entryCount)
#undef MNU_TABLE_FREE

void mnu_FontsClear(MnuContext* c) {
    // The records are zeroed, which frees every slot by name, but the allocation and fontCount are
    // kept for reuse.
    if (c && c->fonts) memset(c->fonts, 0, sizeof(MnuFont) * static_cast<size_t>(c->fontCount));
}

// A linear scan that skips free slots and returns the first font whose file matches
// case-insensitively.
MnuFont* mnu_FontFindByFile(MnuContext* c, const char* file) {
    if (!c || !c->fonts || !file || !file[0]) return nullptr;
    for (int32_t i = 0; i < c->fontCount; i++)
        if (c->fonts[i].name[0] && strcasecmp(c->fonts[i].file, file) == 0) return &c->fonts[i];
    return nullptr;
}

const MnuCallback* mnu_CallbackFind(MnuContext* c, const char* name) {
    // The callbacks table ends at its first entry with an empty name.
    if (!c || !c->callbacks || !name) return nullptr;
    // A script names a callback for every button field, so the table is
    // searched through an index sorted by name (ties in table order, so the
    // first entry of a name still answers), made once per table.
    static const MnuCallback* indexed = nullptr;
    // The index is rebuilt only when a table at a different address is passed.
    static std::vector<const MnuCallback*> index;
    if (indexed != c->callbacks) {
        index.clear();
        // stable_sort keeps entries with equal names in table order, so lower_bound finds the
        // first of them.
        for (const MnuCallback* cb = c->callbacks; cb->name[0]; cb++) index.push_back(cb);
        std::stable_sort(index.begin(), index.end(), [](const MnuCallback* a, const MnuCallback* b) {
            return strcasecmp(a->name, b->name) < 0;
        });
        indexed = c->callbacks;
    }
    // lower_bound gives the first entry not less than the name, and the equality test confirms
    // that it is the name sought.
    auto it = std::lower_bound(index.begin(), index.end(), name,
                               [](const MnuCallback* cb, const char* n) { return strcasecmp(cb->name, n) < 0; });
    return it != index.end() && strcasecmp((*it)->name, name) == 0 ? *it : nullptr;
}

MnuWindow* mnu_WindowAdd(MnuContext* c, const MnuWindow* record) {
    if (!c) return nullptr;
    // Windows grow 4 records at a time, and a repeated name keeps the first window.
    return static_cast<MnuWindow*>(AddSearched(Slot(&c->windows), sizeof(MnuWindow), &c->windowCount, 4, record, KEEP));
}

// Returns 0 when the picture is already loaded or now loads, and -1 otherwise. An empty file name,
// or "NULL" as file or name, means there is no picture.
int32_t mnu_ImageLoad(MnuImage* image) {
    if (!image) return -1;
    if (image->pixels) return 0;
    if (!image->file[0] || strcasecmp(image->file, "NULL") == 0 || strcasecmp(image->name, "NULL") == 0) return -1;
    // The registered idle routine runs before and after the slow load.
    mnu_Idle();
    // Pictures come in as 5-5-5; the conversion to the display's format
    // blits them from that depth.
    pal_SetRgbMasks(0x7C00, 0x3E0, 0x1F);
    auto* pixels = static_cast<uint16_t*>(pcx_LoadImageEx(image->file, 16));
    if (!pixels) return -1;
    image->pixels = pixels;
    // The size is read from pal_Process.pal_Second right after the load.
    image->width = pal_Process.pal_Second.width;
    image->height = pal_Process.pal_Second.height;
    image->bitsPerPixel = 16;
    // Two bytes per pixel, so a 640x480 picture takes 614400 bytes.
    image->byteSize = image->width * image->height * 2;
    mnu_Idle();
    mnu_ImageConvert(image);
    return 0;
}

MnuImage* mnu_ImageAdd(MnuContext* c, const MnuImage* record) {
    if (!c) return nullptr;
    auto* im = static_cast<MnuImage*>(AddSearched(Slot(&c->images), sizeof(MnuImage), &c->imageCount, 4, record, KEEP));
    // An image flagged loadNow is loaded as it is added. If the load fails, the record is still
    // returned, with no pixels.
    if (im && im->loadNow) mnu_ImageLoad(im);
    return im;
}

MnuImageArea* mnu_ImageAreaAdd(MnuContext* c, const MnuImageArea* record) {
    if (!c) return nullptr;
    return static_cast<MnuImageArea*>(
        AddSearched(Slot(&c->imageAreas), sizeof(MnuImageArea), &c->imageAreaCount, 2, record, OVERWRITE));
}

// Adds the record, sorts the table, and then looks the name up again. Sorting moves records, so
// the pointer that the add returned may no longer refer to this area.
MnuImageArea* mnu_ImageAreaCreate(MnuContext* c, const MnuImageArea* record) {
    if (!mnu_ImageAreaAdd(c, record)) return nullptr;
    mnu_ImageAreasSort(c);
    return mnu_ImageAreaFind(c, record->name);
}

MnuButton* mnu_ButtonAdd(MnuContext* c, const MnuButton* record) {
    if (!c || !record) return nullptr;
    // The caller's record is copied so that it stays unchanged. The copy gets press and repeat
    // times of 12 and 6, no window or caption pointer, and the redraw flag.
    MnuButton b = *record;
    b.pressTime = 12;
    b.repeatTime = 6;
    b.windowRecord = nullptr;
    b.caption = nullptr;
    b.flags |= MNU_BUTTON_REDRAW;
    // With KEEP, a repeated name returns the existing button and drops the adjusted copy.
    return static_cast<MnuButton*>(AddSearched(Slot(&c->buttons), sizeof(MnuButton), &c->buttonCount, 4, &b, KEEP));
}

MnuFont* mnu_FontAdd(MnuContext* c, const MnuFont* record) {
    if (!c) return nullptr;
    return static_cast<MnuFont*>(AddSearched(Slot(&c->fonts), sizeof(MnuFont), &c->fontCount, 4, record, KEEP));
}

MnuRgb* mnu_RgbAdd(MnuContext* c, const MnuRgb* record) {
    if (!c) return nullptr;
    return static_cast<MnuRgb*>(AddLinear(Slot(&c->rgbs), sizeof(MnuRgb), &c->rgbCount, 2, record));
}

MnuTextArea* mnu_TextAreaAdd(MnuContext* c, const MnuTextArea* record) {
    if (!c || !record) return nullptr;
    MnuTextArea a = *record;
    a.flags |= MNU_AREA_ADDED;
    // The text is taken from the string named by stringKey, found by binary search. The string
    // table must therefore already hold that string and be sorted when text areas are added.
    if (MnuString* s = a.stringKey[0] ? mnu_StringFind(c, a.stringKey) : nullptr) {
        a.text = s->text;
        if (s->kind & MNU_STRING_IMAGE) a.flags |= MNU_AREA_IMAGE;
    }
    return static_cast<MnuTextArea*>(
        AddSearched(Slot(&c->textAreas), sizeof(MnuTextArea), &c->textAreaCount, 8, &a, KEEP));
}

MnuString* mnu_StringAdd(MnuContext* c, const MnuString* record) {
    if (!c) return nullptr;
    auto* s = static_cast<MnuString*>(
        AddSearched(Slot(&c->strings), sizeof(MnuString), &c->stringCount, 8, record, OVERWRITE));
    // The record is resolved after it is copied, so a replaced string is resolved again.
    if (s) mnu_StringResolve(c, s);
    return s;
}

MnuCursor* mnu_CursorAdd(MnuContext* c, const MnuCursor* record) {
    if (!c) return nullptr;
    return static_cast<MnuCursor*>(AddLinear(Slot(&c->cursors), sizeof(MnuCursor), &c->cursorCount, 2, record));
}

MnuSoundEvent* mnu_SoundEventAdd(MnuContext* c, const MnuSoundEvent* record) {
    if (!c) return nullptr;
    return static_cast<MnuSoundEvent*>(
        AddLinear(Slot(&c->soundEvents), sizeof(MnuSoundEvent), &c->soundEventCount, 2, record));
}

MnuScroll* mnu_ScrollAdd(MnuContext* c, const MnuScroll* record) {
    if (!c) return nullptr;
    return static_cast<MnuScroll*>(AddLinear(Slot(&c->scrolls), sizeof(MnuScroll), &c->scrollCount, 2, record));
}

MnuEntry* mnu_EntryAdd(MnuContext* c, const MnuEntry* record) {
    if (!c) return nullptr;
    return static_cast<MnuEntry*>(AddSearched(Slot(&c->entries), sizeof(MnuEntry), &c->entryCount, 8, record, KEEP));
}

// Replaces any earlier string resource and adds one string per named table entry, with kind
// resource and the entry's index as its inline text; for example, entry 7 gets "7". Returns -1
// when there is no context or file or the load fails, and 0 otherwise.
int32_t mnu_StringsFromResource(MnuContext* c, const char* file) {
    if (!c || !file) return -1;
    if (c->stringResource) mem_Free(c->stringResource);
    c->stringResource = file_TableLoad(file);
    if (!c->stringResource) return -1;
    uint32_t n = file_TableCount(c->stringResource);
    for (uint32_t i = 0; i < n; i++) {
        const char* name = file_TableNameGet(c->stringResource, i);
        // Unnamed entries add nothing, but they still take their index, so later entries keep
        // their table positions.
        if (!name || !name[0]) continue;
        MnuString s = {};
        snprintf(s.key, sizeof s.key, "%s", name);
        snprintf(s.inlineText, sizeof s.inlineText, "%u", i);
        s.kind = MNU_STRING_RESOURCE;
        mnu_StringAdd(c, &s);
    }
    return 0;
}

// The routine is stored in the menu state. mnu_Idle calls it during slow work such as image loads.
void mnu_IdleCallbackSet(MnuIdleRoutine routine) { menu_Process.mnu_tables.idle = routine; }

void mnu_Idle(void) {
    if (menu_Process.mnu_tables.idle) menu_Process.mnu_tables.idle();
}

void mnu_KeyCaptureSet(int32_t flag) { menu_Process.mnu_tables.mnu_KeyCapture = flag; }

chs_Zone* mnu_ZoneAddRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t marginX, int32_t marginY,
                          chs_Handler routine, int32_t argument, int32_t user) {
    // The zone is the rectangle grown by the margins on every side. For example, x 10, width 100
    // and marginX 5 span 5 to 115.
    chs_Zone* z = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, x - marginX, y - marginY, x + width + marginX, y + height + marginY, user);
    if (z) chs_ZoneHandlerAdd(z, 4, routine, argument);
    return z;
}

// The input hook, the zone list, the sound table and the cursor are released even when the context
// is null. Then the heap mark frees every block loaded above it, and the tables, which are plain
// heap blocks, are freed last.
void mnu_Shutdown(MnuContext* c) {
    chs_HookRemove();
    chs_ListInit(&menu_Process.mnu_tables.mnu_ZoneList);
    sndtrig_Free(&menu_Process.mnu_tables.mnu_SoundTable);
    mnu_CursorRelease();
    if (!c) return;
    if (c->heapMark) {
        // This one call releases everything allocated after the mark, and the pointers into that
        // memory are cleared next.
        mem_FreeFrom(c->heapMark);
        c->heapMark = nullptr;
        // Loaded above the mark: gone with it.
        c->stringResource = nullptr;
        menu_Process.mnu_script.mnu_TextLineBuffer = nullptr;
    }
    // The menus' span ends with their memory; what pointed into it goes.
    life_End(LIFE_MENUS);
    mnu_WindowsFree(c);
    mnu_ImagesFree(c);
    mnu_ImageAreasFree(c);
    mnu_ButtonsFree(c);
    // Fonts are cleared rather than freed, so their array and fontCount survive the shutdown.
    mnu_FontsClear(c);
    mnu_RgbsFree(c);
    mnu_TextAreasFree(c);
    mnu_StringsFree(c);
    mnu_CursorsFree(c);
    mnu_SoundEventsFree(c);
    mnu_ScrollsFree(c);
    mnu_EntriesFree(c);
}

// Runs a full shutdown first, so a reset never stacks on old tables or a second mark. It then
// places a new mark that later loads sit above, and rebuilds the input zones.
void mnu_Reset(MnuContext* c) {
    mnu_Shutdown(c);
    if (!c) return;
    c->heapMark = mem_AllocEx(0, 4, "Menu Sentinel");
    level_PaletteApply();
    otw_ResetViewportFull();
    chs_ListInit(&menu_Process.mnu_tables.mnu_ZoneList);
    chs_HookInstall();
    chs_RepeatIntervalSet(&menu_Process.mnu_tables.mnu_ZoneList, 1);
    // One zone with no handler covers the whole 640x480 screen.
    mnu_ZoneAddRect(0, 0, 640, 480, 0, 0, nullptr, 0, 0);
}
