// Plain files (_EFILE), whole-file readers and directory lists (_EDIRLIST).
#include "base/efile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "platform/files.h"

namespace {

// Sets the end flag when the position has reached the size and clears it otherwise, so a seek back
// from the end makes the file readable again. Every call that moves the position or the size runs
// it last.
void efile_UpdateEnd(_EFILE* f) {
    if (f->position >= f->size)
        f->state |= EFILE_STATE_EOF;
    else
        f->state &= ~EFILE_STATE_EOF;
}

// The record of a handle just opened on a file of `size` bytes, at its
// start; null when there is no memory (the caller closes the handle).
_EFILE* efile_RecordNew(int h, int32_t size) {
    // Starts with nothing read ahead, which matches a system offset of 0. Open has just sought
    // back to 0, and a fresh temporary file is empty.
    auto* f = static_cast<_EFILE*>(mem_GlobalAllocNamed("_EFILE", sizeof(_EFILE)));
    if (!f) return nullptr;
    f->handle = h;
    f->size = size;
    f->position = 0;
    f->state = EFILE_STATE_OPEN;
    f->bufferStart = 0;
    f->buffered = 0;
    efile_UpdateEnd(f);
    return f;
}

bool efile_Usable(const _EFILE* f) { return f && (f->state & EFILE_STATE_OPEN) && f->handle >= 0; }

// Bytes read ahead and not yet handed out.
int32_t efile_Ahead(const _EFILE* f) { return f->buffered ? f->bufferStart + f->buffered - f->position : 0; }

// Drops the read-ahead and puts the system's offset back at the position.
bool efile_DropAhead(_EFILE* f) {
    // With nothing held, the system offset already equals the position. With bytes held it sits at
    // bufferStart + buffered, so a write would land past the position unless the offset is moved
    // back first. Returns false when the seek does not land there.
    if (!f->buffered) return true;
    f->buffered = 0;
    return plat_FileSeek(f->handle, f->position, 0) == f->position;
}

// Reads the next block ahead; the bytes read, 0 at the end, -1 on failure.
int32_t efile_Fill(_EFILE* f) {
    // The request is capped so that position plus the bytes read never passes INT32_MAX. buffered
    // is cleared before the read, so a failed or empty read leaves no stale bytes behind. Callers
    // fill only when Ahead is 0, so the system offset equals the position and bufferStart can take
    // it.
    int32_t room = INT32_MAX - f->position;
    int32_t want = room < EFILE_BUFFER_SIZE ? room : EFILE_BUFFER_SIZE;
    f->buffered = 0;
    if (want <= 0) return 0;
    int32_t n = plat_FileRead(f->handle, f->buffer, static_cast<uint32_t>(want));
    if (n <= 0) return n;
    f->bufferStart = f->position;
    f->buffered = n;
    return n;
}

} // namespace

// At least one of read or write is required. With EFILE_CREATE and no file present, the file is
// opened in the platform's create mode instead of the chosen one. The size comes from a seek to
// the end (origin 2), followed by a seek back to 0. A file over INT32_MAX bytes, or one whose
// seeks fail, is closed and refused.
_EFILE* efile_Open(const char* path, uint32_t flags) {
    if (!path || !(flags & (EFILE_READ | EFILE_WRITE))) return nullptr;
    int mode = PLAT_OPEN_READ;
    if ((flags & EFILE_READ) && (flags & EFILE_WRITE))
        mode = PLAT_OPEN_READWRITE;
    else if (flags & EFILE_WRITE)
        mode = PLAT_OPEN_WRITE;
    int h;
    if ((flags & EFILE_CREATE) && !plat_FileExists(path))
        h = plat_FileOpen(path, PLAT_OPEN_CREATE);
    else
        h = plat_FileOpen(path, mode);
    if (h < 0) return nullptr;
    int64_t size = plat_FileSeek(h, 0, 2);
    if (size < 0 || size > INT32_MAX || plat_FileSeek(h, 0, 0) != 0) {
        plat_FileClose(h);
        return nullptr;
    }
    _EFILE* f = efile_RecordNew(h, static_cast<int32_t>(size));
    if (!f) plat_FileClose(h);
    return f;
}

// The record is freed even when the system close fails, so the pointer is dead after any call. The
// result is 0 or -1.
int32_t efile_Close(_EFILE* file) {
    if (!file) return -1;
    int r = file->handle >= 0 ? plat_FileClose(file->handle) : -1;
    mem_GlobalFreeNamed(file);
    return r == 0 ? 0 : -1;
}

// Bytes come from the read-ahead first. After that, a remainder of at least EFILE_BUFFER_SIZE is
// read straight into the caller's buffer, and a smaller one through a fresh fill. For example,
// count 10 with nothing ahead fills 4096 bytes and copies 10 on the next turn, while count 10000
// with 100 ahead copies 100 and then reads 9900 directly. A failure after some bytes returns the
// count so far; -1 comes only when nothing was copied.
int32_t efile_Read(_EFILE* file, void* buffer, int32_t count) {
    if (!efile_Usable(file) || !buffer || count < 0) return -1;
    // The position is a signed 32-bit word: never read it past its range.
    if (count > INT32_MAX - file->position) count = INT32_MAX - file->position;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int32_t ahead = efile_Ahead(file);
        if (ahead > 0) {
            int32_t n = count - done < ahead ? count - done : ahead;
            // The read-ahead holds the file from bufferStart, so the next byte sits at position -
            // bufferStart within it.
            memcpy(out + done, file->buffer + (file->position - file->bufferStart), static_cast<size_t>(n));
            file->position += n;
            done += n;
            continue;
        }
        // Everything read ahead was handed out: the system's offset is the
        // position. Large reads go straight into the caller's buffer.
        int32_t n;
        if (count - done >= EFILE_BUFFER_SIZE) {
            // The direct read moves the system offset past any held block. Dropping the block
            // keeps Ahead from handing out bytes against a stale offset.
            file->buffered = 0;
            n = plat_FileRead(file->handle, out + done, static_cast<uint32_t>(count - done));
            if (n > 0) {
                file->position += n;
                done += n;
            }
        } else {
            n = efile_Fill(file);
        }
        if (n < 0 && done == 0) return -1;
        if (n <= 0) break;
    }
    efile_UpdateEnd(file);
    return done;
}

// Assembles the four bytes least significant first, so bytes 01 02 03 04 give 0x04030201. On a
// short read the word is left untouched, and the byte count (0 to 3, or -1) is returned.
int32_t efile_ReadWord(_EFILE* file, uint32_t* word) {
    uint8_t b[4];
    if (!word) return -1;
    int32_t n = efile_Read(file, b, 4);
    if (n == 4) *word = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return n;
}

// Walks the read-ahead one byte at a time. An overlong line is consumed up to its newline but cut
// to size - 1 characters. An empty line returns 0, end of file returns -1, and a last line with no
// newline is still returned. For example, "ab\r\n" gives "ab" and 2.
int32_t efile_ReadLine(_EFILE* file, char* buffer, int32_t size) {
    if (!efile_Usable(file) || !buffer || size <= 0) return -1;
    int32_t stored = 0;
    bool readAny = false;
    for (;;) {
        if (efile_Ahead(file) <= 0 && efile_Fill(file) <= 0) break;
        char c = static_cast<char>(file->buffer[file->position - file->bufferStart]);
        readAny = true;
        file->position++;
        if (c == '\n') break;
        if (c == '\r' || c == '\f') continue;
        if (stored < size - 1) buffer[stored++] = c;
    }
    efile_UpdateEnd(file);
    // stored never passes size - 1, so the terminator always fits.
    buffer[stored] = 0;
    return readAny ? stored : -1;
}

int32_t efile_Write(_EFILE* file, const void* buffer, int32_t count) {
    if (!efile_Usable(file) || !buffer || count < 0) return -1;
    if (count == 0) return 0;
    // A file of this kind stays below 2 GB, where its size and position fit.
    if (count > INT32_MAX - file->position) return -1;
    // Without this, any read-ahead would leave the system offset past the position and the bytes
    // would be written in the wrong place.
    if (!efile_DropAhead(file)) return -1;
    int32_t n = plat_FileWrite(file->handle, buffer, static_cast<uint32_t>(count));
    if (n < 0) return -1;
    file->position += n;
    // Writing past the end grows the tracked size. Size never queries the system, so this is the
    // only place a write shows up in it.
    if (file->position > file->size) file->size = file->position;
    efile_UpdateEnd(file);
    return n;
}

int32_t efile_WriteLine(_EFILE* file, const char* string) {
    if (!string) return -1;
    size_t len = strlen(string);
    // Keeps len + 2 within int32_t for the counts below.
    if (len > static_cast<size_t>(INT32_MAX - 2)) return -1;
    // One write per line where it fits.
    char line[1026];
    // Lines up to 1024 characters are copied with their "\r\n" into the stack buffer and sent as
    // one write; longer lines take two writes. Any short write makes the result -1.
    if (len + 2 <= sizeof line) {
        memcpy(line, string, len);
        memcpy(line + len, "\r\n", 2);
        int32_t total = static_cast<int32_t>(len + 2);
        return efile_Write(file, line, total) == total ? total : -1;
    }
    int32_t a = efile_Write(file, string, static_cast<int32_t>(len));
    if (a != static_cast<int32_t>(len)) return -1;
    int32_t b = efile_Write(file, "\r\n", 2);
    if (b != 2) return -1;
    return a + b;
}

// Origins 0, 1 and 2 count from the start, the current place and the end, as the system seek does
// in Open. For example, at position 100 with 0..4096 read ahead (system offset 4096), Seek(-10, 1)
// becomes an absolute seek to 90. A negative absolute target is refused without a system call.
int32_t efile_Seek(_EFILE* file, int32_t offset, int32_t origin) {
    if (!efile_Usable(file) || origin < 0 || origin > 2) return -1;
    // The system's offset runs ahead of the position while bytes are read
    // ahead: a seek from the current place counts from the position.
    int64_t target = offset;
    int whence = origin;
    if (origin == 1) {
        target = static_cast<int64_t>(file->position) + offset;
        whence = 0;
    }
    file->buffered = 0;
    int64_t pos = target < 0 && whence == 0 ? -1 : plat_FileSeek(file->handle, target, whence);
    if (pos < 0 || pos > INT32_MAX) {
        // On failure the system offset is put back at the unchanged position. The read-ahead is
        // gone either way, so the next read starts from the right place.
        plat_FileSeek(file->handle, file->position, 0);
        return -1;
    }
    file->position = static_cast<int32_t>(pos);
    efile_UpdateEnd(file);
    return file->position;
}

// Reports the size tracked since open, including growth from this handle's writes.
int32_t efile_Size(_EFILE* file) { return efile_Usable(file) ? file->size : -1; }

namespace {

// Reads the file into one block of size + extra bytes, looping because a read may return fewer
// bytes than asked. A short total frees the block and gives null. *sizeOut is written only on
// success; for example, a 10-byte file with extra 1 reports 11.
void* efile_LoadExtra(const char* path, int32_t* sizeOut, int32_t extra) {
    _EFILE* f = efile_Open(path, EFILE_READ | EFILE_SHARED);
    if (!f) return nullptr;
    int32_t size = f->size;
    if (size > INT32_MAX - extra) {
        efile_Close(f);
        return nullptr;
    }
    auto* block = static_cast<char*>(mem_GlobalAllocNamed("EFILE buffer", size + extra));
    if (!block) {
        efile_Close(f);
        return nullptr;
    }
    int32_t got = 0;
    while (got < size) {
        int32_t n = efile_Read(f, block + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    efile_Close(f);
    if (got != size) {
        mem_GlobalFreeNamed(block);
        return nullptr;
    }
    if (sizeOut) *sizeOut = size + extra;
    return block;
}

} // namespace

void* efile_LoadWhole(const char* path, int32_t* sizeOut) { return efile_LoadExtra(path, sizeOut, 0); }

char* efile_LoadText(const char* path, int32_t* sizeOut) {
    // The extra byte is the terminator: named blocks are zero-filled.
    return static_cast<char*>(efile_LoadExtra(path, sizeOut, 1));
}

// Opened for writing and created when absent, then positioned at the end before the line goes out.
// The result is 0 only when both the write and the close succeed.
int32_t efile_AppendLine(const char* path, const char* string) {
    if (!path || !string) return -1;
    _EFILE* f = efile_Open(path, EFILE_WRITE | EFILE_CREATE);
    if (!f) return -1;
    int32_t r = efile_Seek(f, 0, 2) < 0 ? -1 : efile_WriteLine(f, string);
    int32_t c = efile_Close(f);
    return (r >= 0 && c == 0) ? 0 : -1;
}

// The platform makes a new file of unique name beside path and writes that name into tempName. If
// the record cannot be allocated, the temporary file is closed and deleted, so nothing is left on
// disk.
_EFILE* efile_CreateTemp(const char* path, char* tempName, size_t tempSize) {
    if (!path || !tempName || tempSize == 0) return nullptr;
    int h = plat_FileCreateUnique(path, tempName, tempSize);
    if (h < 0) return nullptr;
    _EFILE* f = efile_RecordNew(h, 0);
    if (!f) {
        plat_FileClose(h);
        plat_FileDelete(tempName);
    }
    return f;
}

int32_t efile_CommitTemp(_EFILE* file, const char* tempName, const char* path, bool ok) {
    if (!file || !tempName) return -1;
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one, never an empty one.
    ok = ok && path && plat_FileSync(file->handle) == 0;
    // errno is taken before the close, which could overwrite the reason for the failed flush or
    // write.
    int error = ok ? 0 : errno;
    // The record is closed and freed on every path, so the caller must not use file after this
    // call, whatever it returns.
    ok = efile_Close(file) == 0 && ok;
    if (ok && plat_FileRename(tempName, path) != 0) ok = false;
    if (!ok) {
        // errno keeps why the write failed for the caller's report.
        if (!error) error = errno;
        plat_FileDelete(tempName);
        errno = error;
        return -1;
    }
    return 0;
}

// Null data is accepted only with length 0, which leaves an empty file in place of the old one.
int32_t efile_SaveReplacing(const char* path, const void* data, int32_t length) {
    if (!path || length < 0 || (!data && length > 0)) return -1;
    char temp[1024];
    _EFILE* f = efile_CreateTemp(path, temp, sizeof temp);
    if (!f) return -1;
    bool ok = length == 0 || efile_Write(f, data, length) == length;
    return efile_CommitTemp(f, temp, path, ok);
}

int32_t efile_FreeCopyName(const char* path, const char* suffix, char* out, size_t size) {
    if (!path || !suffix || !out || size == 0) return -1;
    for (int n = 1; n <= 999; n++) {
        // For path "pilot.dat" and suffix ".bak", the tries are "pilot.dat.bak", "pilot.dat.bak2"
        // and so on up to "pilot.dat.bak999". A name that does not fit in out gives -1 rather than
        // a truncated name that could match an existing file.
        int len = n == 1 ? snprintf(out, size, "%s%s", path, suffix) : snprintf(out, size, "%s%s%d", path, suffix, n);
        if (len < 0 || (size_t)len >= size) return -1;
        if (!plat_FileExists(out)) return 0;
    }
    return -1;
}

int32_t efile_KeepBackup(const char* path) {
    if (!path || !plat_FileExists(path)) return 0;
    char backup[1024];
    if (efile_FreeCopyName(path, ".bak", backup, sizeof backup) != 0) return -1;
    // The original is only read, through a raw handle, and copied in 64 KB chunks to a temporary
    // file beside the backup name. A half-made copy therefore never appears under that name.
    int in = plat_FileOpen(path, PLAT_OPEN_READ);
    char temp[1024];
    _EFILE* out = in >= 0 ? efile_CreateTemp(backup, temp, sizeof temp) : nullptr;
    bool ok = out != nullptr;
    // Static, so the 64 KB buffer does not sit on the stack.
    static uint8_t chunk[65536];
    while (ok) {
        int32_t n = plat_FileRead(in, chunk, sizeof chunk);
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = efile_Write(out, chunk, n) == n;
    }
    if (in >= 0) plat_FileClose(in);
    // When ok is false, CommitTemp deletes the temporary file instead of renaming it, and the
    // message below reports the failure.
    if (out && efile_CommitTemp(out, temp, backup, ok) != 0) ok = false;
    if (ok)
        fprintf(stderr, "krx: %s could not be read and is replaced; the old file is kept as %s\n", path, backup);
    else
        fprintf(stderr, "krx: %s could not be read, and no copy of it could be kept: it is left as it is\n", path);
    return ok ? 0 : -1;
}

// Returns 1 only when the pattern matches exactly one entry other than "." and "..", and that
// entry is not a directory. The search stops at a second match; for example, two files matching
// "*.pff" give 0.
int32_t file_ExistsSingle(const char* pattern) {
    if (!pattern) return 0;
    PlatFindData d;
    PlatFind* find = plat_FindFirst(pattern, &d);
    if (!find) return 0;
    int matches = 0;
    bool isDir = false;
    do {
        if (!strcmp(d.name, ".") || !strcmp(d.name, "..")) continue;
        matches++;
        isDir = d.isDir != 0;
    } while (matches < 2 && plat_FindNext(find, &d));
    plat_FindClose(find);
    return (matches == 1 && !isDir) ? 1 : 0;
}

int32_t dir_GetCurrent(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    return plat_GetCwd(buffer, size) == 0 ? 0 : -1;
}

int32_t dir_SetCurrent(const char* path) {
    if (!path) return -1;
    return plat_SetCwd(path) == 0 ? 0 : -1;
}

int32_t file_Delete(const char* path) {
    if (!path) return -1;
    return plat_FileDelete(path) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Directory lists.

namespace {

// The case-insensitive compare folds only ASCII a-z to upper case; bytes above 127 compare as they
// are. For example, "abc" against "ABD" compares C with D and comes out negative.
int dir_Compare(const char* a, const char* b, bool noCase) {
    if (!noCase) return strcmp(a, b);
    for (;; a++, b++) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb || !ca) return ca - cb;
    }
}

void dir_Unlink(_EDIRLIST_ENTRY* e) {
    // An entry off every list has no neighbours either.
    if (e->list) dlist_Unlink(e->list->first, e->list->last, e->list->count, e);
    e->list = nullptr;
}

} // namespace

// Builds the list from the platform search, inserting each entry before the first one that does
// not compare lower. The list therefore stays sorted, and an equal name goes ahead of its twin. It
// returns null when nothing matches, when only skipped entries match, or when any allocation
// fails.
_EDIRLIST* dir_ListMake(const char* pattern, uint32_t flags) {
    if (!pattern) return nullptr;
    PlatFindData d;
    PlatFind* find = plat_FindFirst(pattern, &d);
    if (!find) return nullptr;

    // The directory part: the pattern up to its last separator.
    char dir[512];
    snprintf(dir, sizeof dir, "%s", pattern);
    char* sep = strrchr(dir, '\\');
    char* slash = strrchr(dir, '/');
    if (!sep || (slash && slash > sep)) sep = slash;
    if (sep)
        *sep = 0;
    else
        dir[0] = 0;

    // Named blocks come zero-filled, as efile_LoadText relies on, so the list starts with no
    // entries and each entry's times start at zero.
    auto* list = static_cast<_EDIRLIST*>(mem_GlobalAllocNamed("_EDIRLIST", sizeof(_EDIRLIST)));
    if (!list) {
        plat_FindClose(find);
        return nullptr;
    }
    bool noCase = (flags & EDIR_SORT_NOCASE) != 0;
    do {
        if (!strcmp(d.name, ".")) continue;
        if (!strcmp(d.name, "..") && !(flags & EDIR_KEEP_PARENT)) continue;
        char name[800];
        if ((flags & EDIR_WITH_DIRECTORY) && dir[0])
            snprintf(name, sizeof name, "%s\\%s", dir, d.name);
        else
            snprintf(name, sizeof name, "%s", d.name);
        size_t len = strlen(name);
        auto* e = static_cast<_EDIRLIST_ENTRY*>(
            mem_GlobalAllocNamed("_EDIRLIST_ENTRY", static_cast<int32_t>(sizeof(_EDIRLIST_ENTRY) + len + 1)));
        if (!e) {
            plat_FindClose(find);
            dir_ListFree(list);
            return nullptr;
        }
        e->name = reinterpret_cast<char*>(e + 1);
        memcpy(e->name, name, len + 1);
        e->size = static_cast<uint32_t>(d.size);
        e->attributes = d.isDir ? EDIR_ATTR_DIRECTORY : EDIR_ATTR_NORMAL;
        // The times stay zero: the platform's directory search does not
        // report them.
        e->list = list;
        _EDIRLIST_ENTRY* at = list->first;
        while (at && dir_Compare(at->name, e->name, noCase) < 0) at = at->next;
        if (at)
            dlist_InsertBefore(list->first, list->last, list->count, at, e);
        else
            dlist_AddTail(list->first, list->last, list->count, e);
    } while (plat_FindNext(find, &d));
    plat_FindClose(find);
    if (list->count == 0) {
        dir_ListFree(list);
        return nullptr;
    }
    return list;
}

// Entries are taken off the head one by one until the list is empty, then the list record itself
// is freed.
void dir_ListFree(_EDIRLIST* list) {
    if (!list) return;
    while (list->first) {
        _EDIRLIST_ENTRY* e = list->first;
        dir_Unlink(e);
        mem_GlobalFreeNamed(e);
    }
    mem_GlobalFreeNamed(list);
}

// The entry is unlinked first so that its list's ends and count stay right once the entry is
// freed.
void dir_ListEntryRemove(_EDIRLIST_ENTRY* entry) {
    if (!entry) return;
    dir_Unlink(entry);
    mem_GlobalFreeNamed(entry);
}
