// The resource utility the update wizard drives (docs/formats.md, "The
// resource utility"):
//   krxres DST SRC /WORK    writes update.lst: the [ADD] FILE entries of SRC
//   krxres DST SRC /DUMP    writes update.dmp: the [DUMP] ENTRY names of SRC
//   krxres DST FILE /ENCODE puts FILE into the PFF archive DST
// Exit code 0, or 1 with the reason on standard error.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "base/file.h"
#include "platform/le.h"
#include "mkdata.h"
#include "platform/files.h"
#include "update/wiz_ini.h"

namespace {

// Loads the whole file into out and returns true only when it opened, its size was known and under
// 1 GiB, and every byte came back. An empty file succeeds with out emptied; the handle is closed
// on every path after a successful open.
bool ReadWhole(const char* path, std::vector<uint8_t>* out) {
    int h = plat_FileOpen(path, PLAT_OPEN_READ);
    if (h < 0) return false;
    int64_t size = plat_FileSizeOf(h);
    bool ok = size >= 0 && size < ((int64_t)1 << 30);
    if (ok) {
        out->resize((size_t)size);
        ok = size == 0 || plat_FileRead(h, out->data(), (uint32_t)size) == (int32_t)size;
    }
    plat_FileClose(h);
    return ok;
}

// Writes a file whole: a new file beside it, then renamed over it.
bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
    // Receives the name of the unique file plat_FileCreateUnique makes beside path; the rename and
    // the cleanup below both need it.
    char temp[1024];
    int h = plat_FileCreateUnique(path, temp, sizeof temp);
    if (h < 0) return false;
    bool ok = bytes.empty() || plat_FileWrite(h, bytes.data(), (uint32_t)bytes.size()) == (int32_t)bytes.size();
    ok = ok && plat_FileSync(h) == 0;
    plat_FileClose(h);
    // An existing target's mode is copied onto the new file so the rename does not change the
    // file's permissions.
    if (ok && plat_FileExists(path)) plat_FileModeCopy(path, temp);
    // A failed write, sync or rename deletes the new file and reports false, so no half-written
    // copy is left behind.
    if (!ok || plat_FileRename(temp, path) != 0) {
        plat_FileDelete(temp);
        return false;
    }
    return true;
}

// The members of a PFF archive, unscrambled.
bool PffRead(const std::vector<uint8_t>& image, std::vector<MkPffMember>* members) {
    // The header is five little-endian 32-bit words, of which only the header size, the member
    // count and the directory offset are used; a short image fails r.ok().
    LeReader r(image.data(), image.size());
    uint32_t headerSize = r.u32();
    r.u32();
    uint32_t count = r.u32();
    r.u32();
    uint32_t dirOffset = r.u32();
    // The count is checked against the room after dirOffset divided by the entry size, instead of
    // multiplying count by the size, so a huge count cannot overflow the check.
    if (!r.ok() || headerSize < PFF_HEADER_SIZE || dirOffset > image.size() ||
        count > (image.size() - dirOffset) / PFF_ENTRY_SIZE)
        return false;
    for (uint32_t i = 0; i < count; i++) {
        // Each directory entry holds a 16-bit field, a flags byte, a byte, offset, size and a
        // 32-bit field; its name starts 16 bytes in.
        LeReader e(image.data() + dirOffset + (size_t)i * PFF_ENTRY_SIZE, PFF_ENTRY_SIZE);
        e.u16();
        uint8_t flags = e.u8();
        e.u8();
        uint32_t offset = e.u32(), size = e.u32();
        e.u32();
        // One byte longer than the name field and zeroed, so a name that fills the field is still
        // terminated.
        char name[PFF_NAME_SIZE + 1] = {};
        memcpy(name, image.data() + dirOffset + (size_t)i * PFF_ENTRY_SIZE + 16, PFF_NAME_SIZE);
        // The size is compared with the bytes left after offset, not offset plus size, to avoid
        // overflow; one bad entry or an empty name rejects the whole archive.
        if (offset > image.size() || size > image.size() - offset || !name[0]) return false;
        MkPffMember m;
        m.name = name;
        m.data.assign(image.begin() + offset, image.begin() + offset + size);
        m.scrambled = (flags & PFF_FLAG_SCRAMBLED) != 0;
        // The scrambled flag is kept on the member so the rebuild can know how it was stored.
        if (m.scrambled) pff_Scramble(m.data.data(), size, 0);
        members->push_back(std::move(m));
    }
    return true;
}

// Prints the reason and the name to standard error and returns 1, which callers pass on as the
// exit code.
int Fail(const char* what, const char* name) {
    fprintf(stderr, "krxres: %s (%s)\n", what, name);
    return 1;
}

// Copies the repeated key of a section of SRC into a list file.
int WriteList(const char* src, const char* section, const char* key, const char* listName, const char* listSection,
              const char* listKey) {
    // The list opens with its own section header and uses CR LF line ends; a source with no such
    // section still yields a list holding only the header.
    std::string text = std::string("[") + listSection + "]\r\n";
    if (!wiz_IniLoadFile(src)) return Fail("cannot read the source list", src);
    char value[WIZ_LINE_MAX];
    if (wiz_IniFindSection(section))
        while (wiz_IniNextKey(key, value, sizeof value, nullptr)) text += std::string(listKey) + "=" + value + "\r\n";
    wiz_IniFree();
    if (!WriteWhole(listName, std::vector<uint8_t>(text.begin(), text.end())))
        return Fail("cannot write the list", listName);
    return 0;
}

// Loads and unpacks DST, then replaces the member whose name matches FILE's upper-cased base name
// (case-insensitively), or appends it, and writes the rebuilt archive back whole.
int Encode(const char* dst, const char* file) {
    std::vector<uint8_t> image, data;
    std::vector<MkPffMember> members;
    if (!ReadWhole(dst, &image) || !PffRead(image, &members)) return Fail("cannot read the archive", dst);
    if (!ReadWhole(file, &data)) return Fail("cannot read the file", file);
    const char* slash = strrchr(file, '/');
    const char* back = strrchr(file, '\\');
    // strrchr gives null when a separator is absent, so the later of the two wins: for "a\b/c.dat"
    // the base is "c.dat", and with neither it is the whole argument.
    const char* base = slash > back ? slash + 1 : back ? back + 1 : file;
    std::string name;
    for (const char* p = base; *p; p++) name.push_back((char)toupper((unsigned char)*p));
    // The name must be shorter than PFF_NAME_SIZE so it fits the directory's name field with room
    // to spare.
    if (name.empty() || name.size() >= PFF_NAME_SIZE) return Fail("member name must have 1 to 15 characters", base);
    bool replaced = false;
    for (MkPffMember& m : members)
        if (strcasecmp(m.name.c_str(), name.c_str()) == 0) {
            // A replaced member is stored unscrambled; every member matching the name gets the new
            // data, so duplicates are all replaced.
            m.data = data;
            m.scrambled = false;
            replaced = true;
        }
    if (!replaced) members.push_back(MkPffMember{name, data, false});
    std::vector<uint8_t> out = mkdata_PffBuild(members);
    // An empty build result is treated as a failure, so a damaged archive is never written over
    // DST.
    if (out.empty() || !WriteWhole(dst, out)) return Fail("cannot write the archive", dst);
    return 0;
}

}  // namespace

// Exactly three arguments are needed; the mode is compared case-insensitively and anything else
// exits with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: krxres DST SRC /WORK | DST SRC /DUMP | DST FILE /ENCODE\n");
        return 1;
    }
    const char* mode = argv[3];
    // /WORK and /DUMP read SRC (argv[2]) and write a fixed-named list in the current folder; DST
    // is not used by them.
    if (strcasecmp(mode, "/WORK") == 0) return WriteList(argv[2], "ADD", "FILE", "update.lst", "ADD", "FILE");
    // The dump is written under [PFF] as ENTRY keys, the section and key the wizard reads back
    // from update.dmp.
    if (strcasecmp(mode, "/DUMP") == 0) return WriteList(argv[2], "DUMP", "ENTRY", "update.dmp", "PFF", "ENTRY");
    if (strcasecmp(mode, "/ENCODE") == 0) return Encode(argv[1], argv[2]);
    return Fail("unknown mode", mode);
}
