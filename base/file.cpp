// File layer: lookup on disk and in the mounted archives, the current file,
// plain disk access and the load trace.
#include "base/file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/efile.h"
#include "base/life.h"
#include "base/mem.h"
#include "platform/files.h"
#include "platform/window.h"

// The first field is currentHandle and the eighth is currentSlotIndex; both start at -1 for
// "none". All other fields start at zero, so at start-up no file is current, no archive is
// mounted, archives come before the disk, and no box is shown.
FileLayerState file_State = {-1, 0, 0, 0, 0, 0, {}, -1, nullptr, 0, {}, 0, 0, {}, 0};
LIFE_OBJECT(LIFE_PROCESS, file_State)

namespace {

// Null until file_TraceHookSet is called; while it is null, file_Trace does nothing.
FileTraceHook file_TraceHook = nullptr;

// Shows a box only when the report flag is on and no refused archive has had its own box. The text
// is cut at 600 bytes, and a null path shows as an empty name.
void file_NotFoundBox(const char* path, const char* title) {
    if (!file_State.report || file_State.refusedShown) return;
    char text[600];
    snprintf(text, sizeof text, "Cannot open file %s", path ? path : "");
    plat_MessageBox(0, text, title, MB_OK);
}

// True when the member of that name is found in the archive but its
// directory entry is damaged.
bool file_MemberDamaged(PffRecord* pff, const char* path) {
    // A damaged entry is found here too, so a true result separates "present but damaged" from
    // "absent". It marks the archive as failed in either case, because callers use it only after
    // an open, a size or a load has failed.
    PffEntry* e = pff_Find(path, pff);
    pff->failed = 1;
    return e && e->damaged;
}

// A load that failed on a damaged entry names the member and the archive, so
// that the player learns which file is at fault.
void file_DamagedMemberReport(const char* path, PffRecord* pff, const char* title) {
    // file_DamagedArchiveNote keeps only the first archive. The stderr line is written even when
    // the report flag is off; only the box depends on that flag.
    file_DamagedArchiveNote(pff->name);
    fprintf(stderr, "%s: %s: its entry in the archive %s lies outside the archive\n", title, path, pff->name);
    if (!file_State.report) return;
    char text[800];
    snprintf(text, sizeof text, "Cannot open file %s (its entry in the archive %s is damaged)", path, pff->name);
    plat_MessageBox(0, text, title, MB_OK);
}

// Clears the member selection; the archive stays open.
void file_DeselectMember() {
    // The member pointer is cleared only when a member is selected. The archive's handle is not
    // closed, because every mounted archive keeps its file open.
    if (file_State.memberSelected && file_State.currentSlot) file_State.currentSlot->current = nullptr;
    file_State.memberSelected = 0;
    file_State.currentSlot = nullptr;
    file_State.currentSlotIndex = -1;
}

// Closes the current disk file, if one is open, before another is opened:
// only one current file exists at a time.
void file_DropCurrent() {
    // When a member is selected, currentHandle is the archive's own handle, so closing it would
    // break the archive; only a plain disk handle is closed here.
    if (!file_State.memberSelected && file_State.currentHandle >= 0) plat_FileClose(file_State.currentHandle);
    file_DeselectMember();
    file_State.currentHandle = -1;
}

enum FileWhere { FILE_NOWHERE = -1, FILE_ON_DISK = 0, FILE_IN_PFF = 1 };

// Slots are tried in index order and empty ones are skipped. When two archives hold the same name,
// the lower slot wins.
FileWhere file_LocateInSlots(const char* path, int* slotOut) {
    for (int i = 0; i < FILE_PFF_SLOTS; i++) {
        PffRecord* pff = file_State.slots[i];
        if (pff && pff_Find(path, pff)) {
            *slotOut = i;
            return FILE_IN_PFF;
        }
    }
    return FILE_NOWHERE;
}

// The search order of every lookup-based operation.
FileWhere file_Locate(const char* path, int* slotOut) {
    *slotOut = -1;
    // A null or empty path is never found, and *slotOut stays -1.
    if (!path || !*path) return FILE_NOWHERE;
    // With diskFirst set, a disk copy shadows any archive copy, and the archives are searched only
    // when the disk has none.
    if (file_State.diskFirst) {
        if (plat_FileExists(path)) return FILE_ON_DISK;
        return file_LocateInSlots(path, slotOut);
    }
    // When at least one archive is mounted, only the archives are searched. The disk is checked
    // only when no archive is mounted.
    if (file_State.slotCount > 0) return file_LocateInSlots(path, slotOut);
    return plat_FileExists(path) ? FILE_ON_DISK : FILE_NOWHERE;
}

// Size of an open disk file, or -1 when it is too large for the layer.
int32_t file_HandleSize(int h) {
    // Sizes are int32_t throughout the layer, so a file of 2 GiB or more is reported as -1, the
    // same as an error.
    int64_t size = plat_FileSizeOf(h);
    if (size < 0 || size > INT32_MAX) return -1;
    return static_cast<int32_t>(size);
}

// Reads exactly count bytes; false on a short read.
bool file_ReadFully(int h, void* buffer, uint32_t count) {
    // plat_FileRead may return fewer bytes than asked, so the read loops. For example, 10000 bytes
    // might arrive as 4096, 4096 and 1808. A zero or negative return (end of file or error) ends
    // the read as a failure.
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = plat_FileRead(h, p, count);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<uint32_t>(n);
    }
    return true;
}

void file_Trace(const char* path, const char* archive, int32_t size, int32_t ok) {
    if (file_TraceHook) file_TraceHook(path, archive, size, ok);
}

} // namespace

void file_TraceHookSet(FileTraceHook hook) { file_TraceHook = hook; }

// The source is the archive name or, for a disk file, the working directory; it is left empty if
// the directory cannot be read. For example, archive "data.pff", path "a.bin" and size 1024 give
// "data.pff: a.bin (1024 bytes)".
void file_TraceLoad(const char* path, const char* archiveName, int32_t size, int32_t success) {
    char source[512];
    if (archiveName) {
        snprintf(source, sizeof source, "%s", archiveName);
    } else if (plat_GetCwd(source, sizeof source) != 0) {
        source[0] = 0;
    }
    char line[1200];
    if (success)
        snprintf(line, sizeof line, "%s: %s (%ld bytes)", source, path ? path : "", static_cast<long>(size));
    else
        snprintf(line, sizeof line, "%s: %s (FAILURE TO LOAD)", source, path ? path : "");
    efile_AppendLine("_trace.txt", line);
}

// The current file is dropped first, while the slot pointers are still valid. file_DeselectMember
// writes into currentSlot, which pff_Close below frees.
void file_StateInit(void) {
    file_DropCurrent();
    for (int i = 0; i < FILE_PFF_SLOTS; i++) {
        if (file_State.slots[i]) pff_Close(file_State.slots[i]);
        file_State.slots[i] = nullptr;
    }
    file_State.currentHandle = -1;
    file_State.lastSize = 0;
    file_State.memberSelected = 0;
    file_State.diskFirst = 0;
    file_State.error = 0;
    file_State.report = 0;
    file_State.currentSlotIndex = -1;
    file_State.currentSlot = nullptr;
    file_State.slotCount = 0;
    file_State.damagedArchive[0] = 0;
    file_State.refusedShown = 0;
    file_State.damagedArchiveShown = 0;
    file_State.toldCount = 0;
}

void file_DamagedArchiveNote(const char* path) {
    // Null and empty paths are ignored. Once an archive is noted, later ones are dropped.
    if (!path || !*path || file_State.damagedArchive[0]) return;
    snprintf(file_State.damagedArchive, sizeof file_State.damagedArchive, "%s", path);
}

const char* file_DamagedArchive(void) { return file_State.damagedArchive[0] ? file_State.damagedArchive : nullptr; }

// Any refused archive turns off all later "Cannot open file" boxes. damagedArchiveShown is set
// only when the path matches the noted archive exactly (case-sensitive).
void file_RefusedArchiveShown(const char* path) {
    file_State.refusedShown = 1;
    if (path && strcmp(path, file_State.damagedArchive) == 0) file_State.damagedArchiveShown = 1;
}

int32_t file_DamagedArchiveShown(void) { return file_State.damagedArchiveShown; }

// Case-insensitive linear search over the noted names.
int32_t file_DamageWasTold(const char* file) {
    if (!file) return 0;
    for (int32_t i = 0; i < file_State.toldCount; i++)
        if (strcasecmp(file_State.toldFiles[i], file) == 0) return 1;
    return 0;
}

// Returns 1 if the file was already noted, and notes it and returns 0 otherwise. Names longer than
// 63 characters are cut.
int32_t file_DamageTold(const char* file) {
    if (!file || !*file) return 0;
    if (file_DamageWasTold(file)) return 1;
    const int32_t capacity = (int32_t)(sizeof file_State.toldFiles / sizeof file_State.toldFiles[0]);
    // When full, the oldest gives way.
    if (file_State.toldCount == capacity) {
        // Shifts entries 1..7 down to 0..6 and drops the oldest. For example, a ninth file brings
        // toldCount from 8 to 7, is written at index 7, and toldCount goes back to 8.
        memmove(file_State.toldFiles[0], file_State.toldFiles[1],
                sizeof file_State.toldFiles - sizeof file_State.toldFiles[0]);
        file_State.toldCount--;
    }
    snprintf(file_State.toldFiles[file_State.toldCount++], sizeof file_State.toldFiles[0], "%s", file);
    return 0;
}

// Returning the old flag lets a caller set it for a while and then restore it.
int32_t file_DiskFirstSet(int32_t flag) {
    int32_t old = file_State.diskFirst;
    file_State.diskFirst = flag;
    return old;
}

int32_t file_ReportSet(int32_t flag) {
    int32_t old = file_State.report;
    file_State.report = flag;
    return old;
}

// The shell's mode word of the file layer is its report flag: start-up sets
// it to 1, which makes a missing file show its box.
int32_t file_ModeWordSet(int32_t word) { return file_ReportSet(word); }

// An archive that is already mounted returns its existing slot without being added twice. If no
// slot is free, -1 is returned and nothing is stored.
int32_t file_PffSlotAdd(PffRecord* pff) {
    if (!pff) return -1;
    int slot = -1;
    for (int i = 0; i < FILE_PFF_SLOTS; i++) {
        if (file_State.slots[i] == pff) return i; // already mounted
        if (slot < 0 && !file_State.slots[i]) slot = i;
    }
    if (slot >= 0) file_State.slots[slot] = pff;
    // slotCount is recounted rather than incremented, so a duplicate or a failed add cannot make
    // it drift.
    int count = 0;
    for (int i = 0; i < FILE_PFF_SLOTS; i++)
        if (file_State.slots[i]) count++;
    file_State.slotCount = count;
    return slot;
}

// ---------------------------------------------------------------------------
// Lookup-based operations.

int32_t file_OpenEx(const char* path) {
    int slot;
    // The lookup runs before the current file is dropped. The previous current file is dropped
    // even when the new open fails.
    FileWhere where = file_Locate(path, &slot);
    file_DropCurrent();
    if (where == FILE_ON_DISK) {
        int h = plat_FileOpen(path, PLAT_OPEN_READ);
        if (h >= 0) {
            file_State.currentHandle = h;
            file_State.error = 0;
            // A disk open returns the platform handle, but a member open returns 1, so the result
            // is only a success flag for members. Members are read through file_Read and
            // file_Seek.
            return h;
        }
    } else if (where == FILE_IN_PFF) {
        PffRecord* pff = file_State.slots[slot];
        if (pff_MemberOpen(pff, path) == 1) {
            file_State.currentHandle = pff->handle;
            file_State.memberSelected = 1;
            file_State.currentSlot = pff;
            file_State.currentSlotIndex = slot;
            file_State.error = 0;
            return 1;
        }
        // A damaged member gets its own report instead of the not-found box.
        if (file_MemberDamaged(pff, path)) {
            file_State.error = 1;
            file_DamagedMemberReport(path, pff, "file_OpenEx");
            return -1;
        }
    }
    // Reached when the file is found nowhere, when a disk open fails, or when a member open fails
    // on an entry that is not damaged.
    file_State.error = 1;
    file_NotFoundBox(path, "file_OpenEx");
    return -1;
}

// A pure lookup: it shows no box and leaves the error flag alone.
int32_t file_Exists(const char* path) {
    int slot;
    return file_Locate(path, &slot) != FILE_NOWHERE ? 1 : 0;
}

// Null also when a disk copy shadows an archive copy under diskFirst.
const char* file_ArchiveOf(const char* path) {
    int slot;
    return file_Locate(path, &slot) == FILE_IN_PFF ? file_State.slots[slot]->name : nullptr;
}

int32_t file_FileSizeEx(const char* path) {
    int slot;
    FileWhere where = file_Locate(path, &slot);
    int32_t size = -1;
    if (where == FILE_ON_DISK) {
        int64_t s = plat_FileSize(path);
        // A disk file of 2 GiB or more stays at -1 and so gets the not-found box.
        if (s >= 0 && s <= INT32_MAX) size = static_cast<int32_t>(s);
    } else if (where == FILE_IN_PFF) {
        PffRecord* pff = file_State.slots[slot];
        size = pff_MemberSize(pff, path);
        if (size < 0 && file_MemberDamaged(pff, path)) {
            file_State.error = 1;
            file_DamagedMemberReport(path, pff, "file_FileSizeEx");
            return -1;
        }
    }
    // On success the error flag is left as it was.
    if (size < 0) {
        file_State.error = 1;
        file_NotFoundBox(path, "file_FileSizeEx");
    }
    return size;
}

// Every path through here leaves no current file. The disk handle is closed before returning, and
// a member load first drops the current selection.
void* file_LoadFileEx(const char* path) {
    int slot;
    FileWhere where = file_Locate(path, &slot);
    if (where == FILE_IN_PFF) {
        PffRecord* pff = file_State.slots[slot];
        file_DropCurrent();
        void* block = pff_MemberLoad(pff, path);
        if (block) {
            // The size comes from the archive record, which pff_MemberLoad sets for the member it
            // loaded whole.
            file_State.lastSize = static_cast<int32_t>(pff->lastSize);
            file_State.error = 0;
            file_Trace(path, pff->name, file_State.lastSize, 1);
            return block;
        }
        file_State.error = 1;
        if (file_MemberDamaged(pff, path)) file_DamagedMemberReport(path, pff, "file_LoadFileEx");
        // A failed member load shows no not-found box and is traced without an archive name.
        file_Trace(path, nullptr, 0, 0);
        return nullptr;
    }
    if (where == FILE_ON_DISK) {
        file_DropCurrent();
        int h = plat_FileOpen(path, PLAT_OPEN_READ);
        if (h >= 0) {
            int32_t size = file_HandleSize(h);
            // A size of -1 (too large or unmeasurable) skips the allocation, so the load fails.
            // The block is 4-byte aligned and tagged "LOADED FILE".
            void* block = size >= 0 ? mem_AllocEx(static_cast<uint32_t>(size), 4, "LOADED FILE") : nullptr;
            bool ok = block && file_ReadFully(h, block, static_cast<uint32_t>(size));
            plat_FileClose(h);
            if (ok) {
                file_State.lastSize = size;
                file_State.error = 0;
                file_Trace(path, nullptr, size, 1);
                return block;
            }
            // Out of memory or a short read: a failed load, traced as one.
            if (block) mem_Free(block);
            file_State.error = 1;
            file_Trace(path, nullptr, 0, 0);
            return nullptr;
        }
    }
    file_State.error = 1;
    file_NotFoundBox(path, "file_LoadFileEx");
    file_Trace(path, nullptr, 0, 0);
    return nullptr;
}

// With a null buffer, the disk branch returns only the size (see file_LoadRaw).
int32_t file_RawLoaderEx(const char* path, void* buffer, size_t bufferSize) {
    int slot;
    FileWhere where = file_Locate(path, &slot);
    if (where == FILE_IN_PFF) {
        file_DropCurrent();
        PffRecord* pff = file_State.slots[slot];
        int32_t n = pff_MemberLoadRaw(pff, path, buffer, bufferSize);
        file_State.error = n < 0;
        if (n >= 0) file_State.lastSize = n;
        else if (file_MemberDamaged(pff, path)) file_DamagedMemberReport(path, pff, "file_RawLoaderEx");
        return n;
    }
    if (where == FILE_ON_DISK) {
        // The disk branch neither drops the current file nor sets lastSize.
        int32_t n = file_LoadRaw(path, buffer, bufferSize);
        if (n >= 0) return n;
        // This path returns without a box and without setting the error flag.
        if (plat_FileExists(path)) return -1; // too large for the buffer, or unreadable
    }
    file_State.error = 1;
    file_NotFoundBox(path, "file_RawLoaderEx");
    return -1;
}

// ---------------------------------------------------------------------------
// Current-file operations.

int32_t file_Read(void* buffer, int32_t count) {
    // For a member, reads and seeks go through the archive record, which tracks the position
    // inside the member.
    if (file_State.memberSelected) return pff_MemberRead(file_State.currentSlot, buffer, count);
    return file_ReadRaw(buffer, count);
}

int32_t file_Seek(int32_t offset, int32_t origin) {
    if (file_State.memberSelected) return pff_MemberSeek(file_State.currentSlot, offset, origin);
    return file_SeekRaw(offset, origin);
}

// A selected member stays selected here; only file_CloseRaw or the next open clears it.
void file_Close(void) {
    if (file_State.memberSelected) return;
    file_CloseRaw();
}

// ---------------------------------------------------------------------------
// Disk-only operations.

int32_t file_OpenRaw(const char* path) {
    file_DropCurrent();
    // Disk only, with no box on failure, unlike file_Create. Any negative handle is stored as is
    // and returned as -1.
    int h = path ? plat_FileOpen(path, PLAT_OPEN_READ) : -1;
    file_State.currentHandle = h;
    file_State.error = h < 0;
    return h < 0 ? -1 : h;
}

int32_t file_Create(const char* path) {
    file_DropCurrent();
    int h = path ? plat_FileOpen(path, PLAT_OPEN_CREATE) : -1;
    file_State.currentHandle = h;
    if (h < 0) {
        file_State.error = 1;
        file_NotFoundBox(path, "file_Create");
        return -1;
    }
    file_State.error = 0;
    return h;
}

int32_t file_ReadRaw(void* buffer, int32_t count) {
    // A count of zero returns 0 even when no file is open. A negative count, a null buffer or a
    // missing file returns -1.
    if (file_State.currentHandle < 0 || !buffer || count <= 0) return count == 0 ? 0 : -1;
    int32_t n = plat_FileRead(file_State.currentHandle, buffer, static_cast<uint32_t>(count));
    file_State.error = n < 0;
    return n;
}

int32_t file_WriteRaw(const void* buffer, int32_t count) {
    if (file_State.currentHandle < 0 || !buffer || count < 0) return -1;
    if (count == 0) return 0;
    int32_t n = plat_FileWrite(file_State.currentHandle, buffer, static_cast<uint32_t>(count));
    // A short write counts as an error, but the number of bytes actually written is still
    // returned.
    file_State.error = n != count;
    return n;
}

int32_t file_SeekRaw(int32_t offset, int32_t origin) {
    // Origins 0, 1 and 2 are accepted; origin 2 is the end, as file_SizeOnDisk uses it. A
    // resulting position beyond INT32_MAX is an error.
    if (file_State.currentHandle < 0 || origin < 0 || origin > 2) return -1;
    int64_t pos = plat_FileSeek(file_State.currentHandle, offset, origin);
    if (pos < 0 || pos > INT32_MAX) {
        file_State.error = 1;
        return -1;
    }
    return static_cast<int32_t>(pos);
}

int32_t file_CloseRaw(void) {
    // For a member, only the selection is cleared and 0 is returned; the archive file stays open.
    if (file_State.memberSelected) file_DeselectMember();
    else if (file_State.currentHandle >= 0) {
        int r = plat_FileClose(file_State.currentHandle);
        file_State.currentHandle = -1;
        return r == 0 ? 0 : -1;
    }
    file_State.currentHandle = -1;
    return 0;
}

int32_t file_ExistsOnDisk(const char* path) { return path && plat_FileExists(path) ? 1 : 0; }

int32_t file_SizeOnDisk(const char* path) {
    if (!path) return -1;
    int h = plat_FileOpen(path, PLAT_OPEN_READ);
    if (h < 0) return -1;
    // Seeking to the end gives the size. The file is opened and closed here, so the current file
    // is not touched.
    int64_t size = plat_FileSeek(h, 0, 2);
    plat_FileClose(h);
    if (size < 0 || size > INT32_MAX) return -1;
    return static_cast<int32_t>(size);
}

// Changes neither the current file nor the error flag. With a null buffer only the size is
// returned. If the buffer is too small, -1 is returned and nothing is read; for example, a
// 300-byte file with bufferSize 256.
int32_t file_LoadRaw(const char* path, void* buffer, size_t bufferSize) {
    if (!path) return -1;
    int h = plat_FileOpen(path, PLAT_OPEN_READ);
    if (h < 0) return -1;
    int32_t size = file_HandleSize(h);
    if (size >= 0 && buffer) {
        if (static_cast<size_t>(size) > bufferSize || !file_ReadFully(h, buffer, static_cast<uint32_t>(size)))
            size = -1;
    }
    plat_FileClose(h);
    return size;
}

int32_t file_SaveRaw(const char* path, const void* buffer, int32_t length) {
    if (!path || length < 0 || (!buffer && length > 0)) return -1;
    int h = plat_FileOpen(path, PLAT_OPEN_CREATE);
    if (h < 0) return -1;
    // One write call with no retry; the save succeeds only if it wrote all length bytes and the
    // close succeeded. A length of 0 just creates the file.
    int32_t n = length > 0 ? plat_FileWrite(h, buffer, static_cast<uint32_t>(length)) : 0;
    int c = plat_FileClose(h);
    return (n == length && c == 0) ? 0 : -1;
}
