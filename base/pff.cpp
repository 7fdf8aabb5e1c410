// PFF archives: opening, the member directory, member reads and the data
// scramble.
#include <cstdio>
#include <cstring>
#include <new>

#include "base/file.h"
#include "platform/le.h"
#include "base/mem.h"
#include "platform/files.h"

namespace {

// Members are addressed with 32-bit sizes by the layer's callers.
const uint32_t kMaxMemberSize = 0x7FFFFFFF;

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares ASCII letters without regard to case and every other byte exactly; the names match only
// when both end at the same place, so "MAP" does not match "MAPS".
bool pff_NameEqual(const char* a, const char* b) {
    while (*a && *b) {
        if (upper(*a) != upper(*b)) return false;
        a++;
        b++;
    }
    return *a == *b;
}

// Seeks to an absolute offset on every call, then loops because a read may return fewer bytes than
// asked. A zero or negative return is taken as end of file or error, and the whole call fails with
// the buffer partly filled.
bool pff_ReadAt(PffRecord* pff, uint64_t offset, void* buffer, uint32_t count) {
    if (plat_FileSeek(pff->handle, static_cast<int64_t>(offset), 0) != static_cast<int64_t>(offset)) return false;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = plat_FileRead(pff->handle, p, count);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<uint32_t>(n);
    }
    return true;
}

// A member name: not empty, and printable up to its end.
bool pff_NameValid(const char* name) {
    // An empty name fails at once. A byte below 0x20 or equal to 0x7F fails the name, so a
    // directory read from the wrong offset is caught at the first binary name.
    if (!name[0]) return false;
    for (const char* c = name; *c; c++)
        if (static_cast<uint8_t>(*c) < 0x20 || *c == 0x7F) return false;
    return true;
}

// Each refusal of an archive goes both to standard error, with the path and the reason, and to the
// file layer's note of damaged archives.
void pff_Reject(const char* path, const char* why) {
    fprintf(stderr, "pff_Open: %s: %s\n", path, why);
    file_DamagedArchiveNote(path);
}

} // namespace

void pff_Scramble(void* data, uint32_t length, uint32_t start) {
    if (!data) return;
    uint8_t* p = static_cast<uint8_t*>(data);
    // The key turns by 7 bits per byte, so its state repeats every 32 bytes.
    uint32_t key = PFF_SCRAMBLE_KEY;
    // Turns the starting key to where it would be after start bytes, since each byte turns it 7
    // bits: start 5 gives r = 35 % 32 = 3. The loop turns it once more before each byte, so member
    // byte n is XORed with the key turned 7 x (n + 1) bits however the member is split into reads.
    uint32_t r = (start % 32u) * 7u % 32u;
    if (r) key = (key << r) | (key >> (32 - r));
    for (uint32_t i = 0; i < length; i++) {
        key = (key << 7) | (key >> 25);
        p[i] ^= static_cast<uint8_t>(key);
    }
}

PffRecord* pff_Open(const char* path) {
    if (!path) return nullptr;
    // The record lives in alternate heap 1. Once the file is open, every failure below goes
    // through pff_Close, which closes the handle and gives back the directory and the record.
    auto* pff = static_cast<PffRecord*>(mem_AllocInHeap1(sizeof(PffRecord), "PFF STRUCT"));
    if (!pff) return nullptr;
    memset(pff, 0, sizeof *pff);
    // The path is kept in the record, cut to fit the name field when longer.
    snprintf(pff->name, sizeof pff->name, "%s", path);
    pff->handle = plat_FileOpen(path, PLAT_OPEN_READ);
    if (pff->handle < 0) {
        mem_FreeInHeap1(pff);
        return nullptr;
    }
    int64_t fileSize = plat_FileSizeOf(pff->handle);
    uint8_t raw[PFF_HEADER_SIZE];
    LeReader hr(raw, sizeof raw);
    // A file shorter than the header, or a header that cannot be read whole, is refused before any
    // of its words are used.
    if (fileSize < static_cast<int64_t>(PFF_HEADER_SIZE) || !pff_ReadAt(pff, 0, raw, sizeof raw)) {
        pff_Reject(path, "no archive header");
        pff_Close(pff);
        return nullptr;
    }
    pff->fileSize = static_cast<uint64_t>(fileSize);
    pff->header.headerSize = hr.u32();
    pff->header.word4 = hr.u32();
    pff->header.count = hr.u32();
    pff->header.word12 = hr.u32();
    pff->header.dirOffset = hr.u32();
    // The header must cover at least the 20 bytes of the five words just read.
    if (pff->header.headerSize <= 19) {
        pff_Reject(path, "bad header size");
        pff_Close(pff);
        return nullptr;
    }
    uint64_t count = pff->header.count;
    uint64_t dirBytes = count * PFF_ENTRY_SIZE;
    // The directory, count entries of PFF_ENTRY_SIZE bytes from dirOffset, must end inside the
    // file. The sum is taken in 64 bits so a large count or offset cannot wrap past the test, and
    // the byte count must fit the 32-bit read below.
    if (static_cast<uint64_t>(pff->header.dirOffset) + dirBytes > pff->fileSize || dirBytes > 0x7FFFFFFF) {
        pff_Reject(path, "directory outside the file");
        pff_Close(pff);
        return nullptr;
    }
    // An empty directory may have any offset, since nothing is read from it.
    if (count > 0 && pff->header.dirOffset < pff->header.headerSize) {
        pff_Reject(path, "directory inside the archive header");
        pff_Close(pff);
        return nullptr;
    }
    if (count > 0) {
        pff->directory = static_cast<PffEntry*>(
            mem_AllocInHeap1(static_cast<uint32_t>(count * sizeof(PffEntry)), "PFF HEADERS"));
        // The raw entries are read in one piece into a temporary buffer and then unpacked field by
        // field into the directory. The buffer is freed after the loop whatever the outcome.
        uint8_t* rawDir = new (std::nothrow) uint8_t[dirBytes];
        bool ok = pff->directory && rawDir &&
                  pff_ReadAt(pff, pff->header.dirOffset, rawDir, static_cast<uint32_t>(dirBytes));
        // When the allocation or the read failed, the reader gets length 0 and ok is already
        // false, so the loop does not run and the reject path is taken.
        LeReader r(rawDir, ok ? dirBytes : 0);
        uint64_t damaged = 0;
        const char* firstDamaged = nullptr;
        const char* misfit = nullptr;
        const uint64_t dirStart = pff->header.dirOffset, dirEnd = dirStart + dirBytes;
        for (uint64_t i = 0; ok && !misfit && i < count; i++) {
            PffEntry& e = pff->directory[i];
            r.skip(2);
            e.flags = r.u8();
            r.skip(1);
            e.offset = r.u32();
            e.size = r.u32();
            r.skip(4);
            r.fixedString(e.name, sizeof e.name, PFF_NAME_SIZE);
            ok = r.ok();
            if (!ok) break;
            // A bad entry makes its member alone unloadable; the others are
            // still good.
            e.damaged = e.size > kMaxMemberSize || static_cast<uint64_t>(e.offset) + e.size > pff->fileSize;
            // Counts damaged entries and keeps the name of the first for the message below.
            if (e.damaged && damaged++ == 0) firstDamaged = e.name;
            // What the header points at must read as a directory: names of
            // text, and members that lie clear of the header and of the
            // directory itself. Anything else is not the archive's
            // directory (its offset is wrong), and nothing of it is taken.
            if (!pff_NameValid(e.name)) misfit = "directory of entries without names (its offset is wrong)";
            const uint64_t start = e.offset, end = start + e.size;
            // Only a sound, nonempty member is tested: it must start at or after the header's end
            // and must not overlap [dirStart, dirEnd). Example: headerSize 20 and a 200-byte
            // directory at 1000; a member at 1100 is a misfit, one at 1200 is not.
            if (!e.damaged && e.size > 0 && (start < pff->header.headerSize || (start < dirEnd && end > dirStart)))
                misfit = "directory of members that overlap the header or the directory (its offset is wrong)";
        }
        delete[] rawDir;
        // One stray entry is a damaged member; several are a directory that
        // is not where the header says.
        if (ok && !misfit && damaged > 1) misfit = "directory of members outside the file (its offset is wrong)";
        if (!ok || misfit) {
            pff_Reject(path, ok ? misfit : "directory unreadable");
            pff_Close(pff);
            return nullptr;
        }
        // With exactly one damaged entry the archive is kept. The member stays in the directory,
        // but every call on it fails.
        if (damaged) {
            file_DamagedArchiveNote(path);
            fprintf(stderr, "pff_Open: %s: 1 member entry lies outside the file (the first: %s)\n", path,
                    firstDamaged);
        }
    }
    // open is what pff_Find checks; a record that did not get here is never handed to callers.
    pff->open = 1;
    return pff;
}

// Accepts a record at any stage of pff_Open, skipping a negative handle and a null directory. The
// record itself is released, so the pointer must not be used afterwards.
void pff_Close(PffRecord* pff) {
    if (!pff) return;
    if (pff->handle >= 0) plat_FileClose(pff->handle);
    pff->handle = -1;
    if (pff->directory) mem_FreeInHeap1(pff->directory);
    pff->directory = nullptr;
    mem_FreeInHeap1(pff);
}

// A linear search in directory order, so with two entries of the same name the first wins. failed
// records the outcome of this lookup, and then of the member call built on it.
PffEntry* pff_Find(const char* name, PffRecord* pff) {
    if (!pff) return nullptr;
    if (name && pff->open) {
        for (uint32_t i = 0; i < pff->header.count; i++) {
            if (pff_NameEqual(name, pff->directory[i].name)) {
                pff->failed = 0;
                return &pff->directory[i];
            }
        }
    }
    pff->failed = 1;
    return nullptr;
}

// Returns 1 and makes e the current member at position 0. pff_MemberRead and pff_MemberSeek work
// on it until another member is opened or a whole load clears it.
int32_t pff_MemberOpen(PffRecord* pff, const char* name) {
    PffEntry* e = pff_Find(name, pff);
    if (!e) return -1;
    if (e->damaged) {
        pff->failed = 1;
        return -1;
    }
    if (plat_FileSeek(pff->handle, e->offset, 0) != static_cast<int64_t>(e->offset)) {
        pff->failed = 1;
        return -1;
    }
    pff->current = e;
    pff->position = 0;
    return 1;
}

int32_t pff_MemberRead(PffRecord* pff, void* buffer, int32_t count) {
    if (!pff || !pff->current || !buffer || count < 0) return -1;
    PffEntry* e = pff->current;
    // A read stops at the member's end rather than running into the next one.
    uint32_t left = e->size > pff->position ? e->size - pff->position : 0;
    // Example: size 100, position 90 and count 30 give left 10 and n 10; at position 100, n is 0
    // and the call returns 0 without touching the file.
    uint32_t n = static_cast<uint32_t>(count) < left ? static_cast<uint32_t>(count) : left;
    if (n == 0) return 0;
    if (!pff_ReadAt(pff, static_cast<uint64_t>(e->offset) + pff->position, buffer, n)) {
        pff->failed = 1;
        return -1;
    }
    // The scramble is undone from the member position of the first byte read, which keeps
    // piecewise reads equal to a whole load.
    if (e->flags & PFF_FLAG_SCRAMBLED) pff_Scramble(buffer, n, pff->position);
    pff->position += n;
    pff->failed = 0;
    return static_cast<int32_t>(n);
}

int32_t pff_MemberSeek(PffRecord* pff, int32_t offset, int32_t origin) {
    if (!pff || !pff->current) return -1;
    PffEntry* e = pff->current;
    int64_t base;
    // Origins 0, 1 and 2 measure from the member's start, the current position and the member's
    // end.
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = pff->position; break;
    case 2: base = e->size; break;
    default: return -1;
    }
    // Example: a 100-byte member with origin 2 and offset -10 gives 90. Position 100 itself is
    // allowed, and reads then return 0.
    int64_t pos = base + offset;
    // A position outside the member would read another member's data.
    if (pos < 0 || pos > e->size) {
        pff->failed = 1;
        return -1;
    }
    pff->position = static_cast<uint32_t>(pos);
    // The file is moved as well, without checking the result; reads seek on their own through
    // pff_ReadAt.
    plat_FileSeek(pff->handle, static_cast<int64_t>(e->offset) + pos, 0);
    return static_cast<int32_t>(pos);
}

int32_t pff_MemberSize(PffRecord* pff, const char* name) {
    PffEntry* e = pff_Find(name, pff);
    // A damaged member reports -1 like a missing one, but with failed set.
    if (e && e->damaged) pff->failed = 1;
    return e && !e->damaged ? static_cast<int32_t>(e->size) : -1;
}

void* pff_MemberLoad(PffRecord* pff, const char* name) {
    PffEntry* e = pff_Find(name, pff);
    if (!e) return nullptr;
    if (e->damaged) {
        pff->failed = 1;
        return nullptr;
    }
    // Unlike the record and the directory, the loaded data goes to the current heap, 4-aligned,
    // and is freed there with mem_Free. A zero-sized member still gets a block.
    void* block = mem_AllocEx(e->size, 4, "PFF LOADED FILE");
    if (!block) return nullptr;
    if (e->size > 0 && !pff_ReadAt(pff, e->offset, block, e->size)) {
        mem_Free(block);
        pff->failed = 1;
        return nullptr;
    }
    if (e->flags & PFF_FLAG_SCRAMBLED) pff_Scramble(block, e->size, 0);
    pff->lastSize = e->size;
    // A whole load clears the current member, so a following pff_MemberRead returns -1 until
    // pff_MemberOpen is called again.
    pff->current = nullptr;
    return block;
}

int32_t pff_MemberLoadRaw(PffRecord* pff, const char* name, void* buffer, size_t bufferSize) {
    PffEntry* e = pff_Find(name, pff);
    if (!e) return -1;
    if (e->damaged) {
        pff->failed = 1;
        return -1;
    }
    // A null buffer only asks for the size: nothing is read, lastSize is untouched and the size is
    // returned. A buffer smaller than the member gives -1 without setting failed.
    if (buffer) {
        if (e->size > bufferSize) return -1;
        if (e->size > 0 && !pff_ReadAt(pff, e->offset, buffer, e->size)) {
            pff->failed = 1;
            return -1;
        }
        if (e->flags & PFF_FLAG_SCRAMBLED) pff_Scramble(buffer, e->size, 0);
        pff->lastSize = e->size;
    }
    pff->current = nullptr;
    return static_cast<int32_t>(e->size);
}
