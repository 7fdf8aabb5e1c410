// Plain files and directory lists.
#include "base/efile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "file_fixture.h"

namespace {

class EFile : public FileEnv {
protected:
    std::vector<std::string> Names(const _EDIRLIST* list) {
        std::vector<std::string> out;
        for (const _EDIRLIST_ENTRY* e = list ? list->first : nullptr; e; e = e->next) out.push_back(e->name);
        return out;
    }
    // The list in both directions agrees with its count.
    void CheckLinks(const _EDIRLIST* list) {
        int n = 0;
        const _EDIRLIST_ENTRY* prev = nullptr;
        for (const _EDIRLIST_ENTRY* e = list->first; e; e = e->next, n++) {
            EXPECT_EQ(e->prev, prev);
            EXPECT_EQ(e->list, list);
            prev = e;
        }
        EXPECT_EQ(list->last, prev);
        EXPECT_EQ(list->count, n);
    }
};

// The 8-byte buffer holds at most seven characters plus the terminator. The expected returns show
// CR LF, a bare LF and the end of the data each ending a line, the form feed left out, and an
// overlong line cut with its remainder skipped.
TEST_F(EFile, ReadLine) {
    // The file is written as LINES.TXT but opened as lines.txt, so the open has to match the name
    // regardless of case.
    WriteText("LINES.TXT", "first\r\n\r\nform\ffeed\nlong line here\nlast");
    _EFILE* f = efile_Open("lines.txt", EFILE_READ | EFILE_SHARED);
    ASSERT_NE(f, nullptr);
    char buf[8];
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "first");
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), 0); // "\r\n" alone
    EXPECT_STREQ(buf, "");
    // Without the form feed, "formfeed" is eight characters. Seven fit in the buffer and the
    // trailing d is discarded along with the rest of the line.
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "formfee");
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), 7); // cut, the rest of the line dropped
    EXPECT_STREQ(buf, "long li");
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), 4); // no final "\n"
    EXPECT_STREQ(buf, "last");
    // The final line ended at the end of the data, so EOF is already set. The next call then
    // returns -1 rather than 0, which keeps end of file distinct from an empty line.
    EXPECT_NE(f->state & EFILE_STATE_EOF, 0u);
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), -1);
    EXPECT_EQ(efile_Close(f), 0);
    // A null handle is refused with -1 by both ReadLine and Close.
    EXPECT_EQ(efile_ReadLine(nullptr, buf, sizeof buf), -1);
    EXPECT_EQ(efile_Close(nullptr), -1);
}

// Read system calls the process has made so far.
static long ReadCalls() {
    // Lines of /proc/self/io are "key: value" pairs, and syscr: is the process's count of read
    // system calls. The function returns -1 if the file or the key is absent, and the caller turns
    // that into a failed assertion.
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    // Each step reads one key token and one number. The loop stops at the first pair that fails to
    // parse.
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// Lines are read from blocks read ahead, not byte by byte: a settings file
// of 5,000 bytes takes a handful of system calls.
TEST_F(EFile, LinesAreReadFromBlocksReadAhead) {
    std::string text;
    // Each line "KEY_n 1234567890\r\n" is 18 bytes, so 250 lines make 4500 bytes. Reading them
    // byte by byte would need thousands of read calls instead of fewer than 20.
    for (int i = 0; i < 250; i++) text += "KEY_" + std::to_string(i % 10) + " 1234567890\r\n";
    WriteText("KRX.INI", text);
    _EFILE* f = efile_Open("KRX.INI", EFILE_READ | EFILE_SHARED);
    ASSERT_NE(f, nullptr);
    char line[64];
    int lines = 0;
    // The first sample is taken after the open, so only reads made while pulling lines are
    // counted.
    long before = ReadCalls();
    ASSERT_GE(before, 0);
    // The loop stops only on -1, the end-of-file result. A return of 0 would be an empty line and
    // the loop would carry on.
    while (efile_ReadLine(f, line, sizeof line) >= 0) {
        EXPECT_STREQ(line, ("KEY_" + std::to_string(lines % 10) + " 1234567890").c_str());
        lines++;
    }
    long calls = ReadCalls() - before;
    EXPECT_EQ(lines, 250);
    EXPECT_LT(calls, 20);
    // The position equals the whole text size, so the CR LF of every line, the last one included,
    // is consumed with its line.
    EXPECT_EQ(f->position, static_cast<int32_t>(text.size()));
    EXPECT_NE(f->state & EFILE_STATE_EOF, 0u);
    EXPECT_EQ(efile_Close(f), 0);
}

// Reads, seeks and writes mixed on one file see the bytes where the
// position says, whatever was read ahead.
TEST_F(EFile, ReadAheadStaysBehindSeeksAndWrites) {
    // The text is 10000 bytes of a to z repeated, with a newline at index 99, 199 and every 100th
    // byte after. Each line is therefore 99 letters.
    std::string text(10000, 0);
    for (size_t i = 0; i < text.size(); i++) text[i] = static_cast<char>('a' + i % 26);
    for (size_t i = 99; i < text.size(); i += 100) text[i] = '\n';
    WriteText("MIX.TXT", text);
    _EFILE* f = efile_Open("MIX.TXT", EFILE_READ | EFILE_WRITE);
    ASSERT_NE(f, nullptr);
    char line[200];
    ASSERT_EQ(efile_ReadLine(f, line, sizeof line), 99);
    // The position counts only the bytes handed out (99 letters plus the newline), not whatever
    // the file layer buffered beyond them.
    EXPECT_EQ(f->position, 100);
    char four[4];
    ASSERT_EQ(efile_Read(f, four, 4), 4);
    EXPECT_EQ(std::string(four, 4), text.substr(100, 4));
    // With whence 1 the seek runs from position 104 back 4 to 100. The write then overwrites bytes
    // 100 to 103, and text mirrors the change for the final comparison against disk.
    EXPECT_EQ(efile_Seek(f, -4, 1), 100);  // from the position, not from what was read ahead
    ASSERT_EQ(efile_Write(f, "WXYZ", 4), 4);
    text.replace(100, 4, "WXYZ");
    // After the write the position is 104, and this read must return the file's bytes 104 to 107.
    ASSERT_EQ(efile_Read(f, four, 4), 4);
    EXPECT_EQ(std::string(four, 4), text.substr(104, 4));
    // A large read past what was read ahead, then lines again.
    std::vector<char> big(6000);
    // This reads bytes 108 to 6107, which is more than one read-ahead block would cover.
    ASSERT_EQ(efile_Read(f, big.data(), 6000), 6000);
    EXPECT_EQ(std::string(big.data(), 6000), text.substr(108, 6000));
    // The next newline is at 6199, so the line from 6108 to 6198 has 91 characters.
    ASSERT_EQ(efile_ReadLine(f, line, sizeof line), 91);
    EXPECT_EQ(std::string(line), text.substr(6108, 91));
    // At 9990 only 10 bytes remain, so a 100-byte request returns 10 and sets EOF.
    EXPECT_EQ(efile_Seek(f, 9990, 0), 9990);
    EXPECT_EQ(efile_Read(f, big.data(), 100), 10);
    EXPECT_NE(f->state & EFILE_STATE_EOF, 0u);
    // A negative absolute seek is refused with -1, and the position stays at 10000.
    EXPECT_EQ(efile_Seek(f, -1, 0), -1);
    EXPECT_EQ(f->position, 10000);
    EXPECT_EQ(efile_Close(f), 0);
    // After the close the disk copy must equal text with WXYZ at offset 100, so the write reached
    // the file itself.
    EXPECT_EQ(ReadText("MIX.TXT"), text);
}

TEST_F(EFile, OpenFlagsAndPositions) {
    // Each refused open returns null rather than a handle.
    EXPECT_EQ(efile_Open("NEW.TXT", EFILE_READ), nullptr);      // missing, no create flag
    EXPECT_EQ(efile_Open("NEW.TXT", EFILE_CREATE), nullptr);    // neither read nor write
    _EFILE* f = efile_Open("NEW.TXT", EFILE_WRITE | EFILE_CREATE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 0);
    // A newly created file has size 0, so position 0 is already its end and EOF is set
    // immediately.
    EXPECT_EQ(f->state, EFILE_STATE_OPEN | EFILE_STATE_EOF);
    // WriteLine adds CR LF, so five characters give 7 bytes written and a file size of 7.
    EXPECT_EQ(efile_WriteLine(f, "hello"), 7);
    EXPECT_EQ(efile_Size(f), 7);
    // Seeking back before the end clears EOF.
    EXPECT_EQ(efile_Seek(f, 0, 0), 0);
    EXPECT_EQ(f->state & EFILE_STATE_EOF, 0u);
    // This write overwrites the first byte, turning "hello\r\n" into "Jello\r\n".
    EXPECT_EQ(efile_Write(f, "J", 1), 1);
    EXPECT_EQ(f->position, 1);
    EXPECT_EQ(efile_Close(f), 0);
    EXPECT_EQ(ReadText("NEW.TXT"), "Jello\r\n");

    // Opening an existing file with the create flag keeps its contents.
    f = efile_Open("NEW.TXT", EFILE_READ | EFILE_WRITE | EFILE_CREATE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(efile_Size(f), 7);
    uint32_t word = 0;
    // ReadWord returns the byte count and assembles the word little-endian, with the first byte in
    // the lowest position.
    EXPECT_EQ(efile_ReadWord(f, &word), 4);
    EXPECT_EQ(word, 0x6C6C654Au); // "Jell"
    // Whence 2 counts from the end, so offset 0 gives the size 7 and sets EOF again.
    EXPECT_EQ(efile_Seek(f, 0, 2), 7);
    EXPECT_NE(f->state & EFILE_STATE_EOF, 0u);
    EXPECT_EQ(efile_Close(f), 0);
    EXPECT_EQ(efile_Size(nullptr), -1);
    EXPECT_EQ(efile_Seek(nullptr, 0, 0), -1);
}

// Size and position are signed 32-bit words: a write that would carry the
// position past them is refused and leaves the file alone; reads there find
// nothing.
TEST_F(EFile, PositionNeverPassesTheTwoGigabyteLimit) {
    _EFILE* f = efile_Open("EDGE.TXT", EFILE_READ | EFILE_WRITE | EFILE_CREATE);
    ASSERT_NE(f, nullptr);
    // Seeking beyond the end of an empty file is accepted without growing it. The size stays 0
    // below.
    ASSERT_EQ(efile_Seek(f, INT32_MAX - 1, 0), INT32_MAX - 1);
    // 2147483646 + 4 would pass INT32_MAX, so the write returns -1, the position stays put, and no
    // bytes are written.
    EXPECT_EQ(efile_Write(f, "abcd", 4), -1);
    EXPECT_EQ(f->position, INT32_MAX - 1);
    EXPECT_EQ(efile_Size(f), 0);
    char buf[4];
    // A read beyond the size returns 0 bytes, not -1.
    EXPECT_EQ(efile_Read(f, buf, 4), 0);
    ASSERT_EQ(efile_Seek(f, INT32_MAX, 0), INT32_MAX);
    // At INT32_MAX ReadLine has nothing to give and returns -1, leaving the position unchanged.
    EXPECT_EQ(efile_ReadLine(f, buf, sizeof buf), -1);
    EXPECT_EQ(f->position, INT32_MAX);
    EXPECT_EQ(efile_Close(f), 0);
    EXPECT_EQ(ReadText("EDGE.TXT"), "");
}

TEST_F(EFile, WholeFilesAndAppendedLines) {
    // The first AppendLine creates LOG.TXT. Each call adds its text plus CR LF and returns 0 on
    // success.
    EXPECT_EQ(efile_AppendLine("LOG.TXT", "one"), 0);
    EXPECT_EQ(efile_AppendLine("LOG.TXT", "two"), 0);
    EXPECT_EQ(ReadText("LOG.TXT"), "one\r\ntwo\r\n");

    int32_t size = 0;
    // LoadText reports 11 for the same 10 bytes that LoadWhole reports as 10, so its size includes
    // the terminating zero that lets STREQ work. Both blocks are released with
    // mem_GlobalFreeNamed.
    char* text = efile_LoadText("log.txt", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 11);
    EXPECT_STREQ(text, "one\r\ntwo\r\n");
    mem_GlobalFreeNamed(text);
    void* whole = efile_LoadWhole("LOG.TXT", &size);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(memcmp(whole, "one\r\ntwo\r\n", 10), 0);
    mem_GlobalFreeNamed(whole);
    EXPECT_EQ(efile_LoadText("MISSING.TXT", &size), nullptr);
}

// Each unreadable file replaced keeps its copy beside the earlier ones.
TEST_F(EFile, BackupsAreNumberedRatherThanReplaced) {
    // Each round replaces the contents of KRX.INI and backs it up. Successive copies go to .bak,
    // .bak2 and .bak3, so no earlier copy is overwritten.
    for (const char* text : {"first", "second", "third"}) {
        WriteText("KRX.INI", text);
        ASSERT_EQ(efile_KeepBackup("KRX.INI"), 0);
    }
    EXPECT_EQ(ReadText("KRX.INI.bak"), "first");
    EXPECT_EQ(ReadText("KRX.INI.bak2"), "second");
    EXPECT_EQ(ReadText("KRX.INI.bak3"), "third");
    // Asking to back up a file that does not exist still returns 0.
    EXPECT_EQ(efile_KeepBackup("NONE.INI"), 0);
}

TEST_F(EFile, ExistsSingleAndDirectoryCalls) {
    WriteText("ONE.CFG", "x");
    WriteText("A.INI", "x");
    WriteText("B.INI", "x");
    std::filesystem::create_directory("SUBDIR");
    // ExistsSingle returns 1 only when the name or wildcard matches exactly one regular file,
    // ignoring case. Two matches, a directory, no match or a null name each give 0.
    EXPECT_EQ(file_ExistsSingle("one.cfg"), 1);
    EXPECT_EQ(file_ExistsSingle("*.cfg"), 1);
    EXPECT_EQ(file_ExistsSingle("*.INI"), 0); // two matches
    EXPECT_EQ(file_ExistsSingle("SUBDIR"), 0); // a directory
    EXPECT_EQ(file_ExistsSingle("*.NONE"), 0);
    EXPECT_EQ(file_ExistsSingle(nullptr), 0);

    char cwd[512];
    // The starting directory is saved so the test can return to it after entering SUBDIR by a
    // lowercase name.
    ASSERT_EQ(dir_GetCurrent(cwd, sizeof cwd), 0);
    EXPECT_EQ(dir_SetCurrent("subdir"), 0);
    EXPECT_EQ(dir_SetCurrent(cwd), 0);
    EXPECT_EQ(dir_SetCurrent("NOPE"), -1);
    EXPECT_EQ(dir_GetCurrent(nullptr, 10), -1);
    // The delete matches without case, so "a.ini" removes A.INI and the second delete finds
    // nothing.
    EXPECT_EQ(file_Delete("a.ini"), 0);
    EXPECT_EQ(file_Delete("A.INI"), -1);
    EXPECT_EQ(file_Delete(nullptr), -1);
}

TEST_F(EFile, DirectoryListsAreSorted) {
    // This block count is compared at the end to show that the lists and their removed entries
    // release every block they took.
    uint32_t blocksBefore = mem_GlobalStateGet()->count;
    std::filesystem::create_directory("D");
    for (const char* n : {"beta.txt", "Alpha.txt", "gamma.txt", "Delta.dat"}) WriteText(std::string("D/") + n, "12345");
    std::filesystem::create_directory("D/sub");

    // EDIR_SORT_NOCASE orders the names ignoring case, and without EDIR_KEEP_PARENT neither "."
    // nor ".." appears. The directory "sub" sorts last.
    _EDIRLIST* list = dir_ListMake("D\\*", EDIR_SORT_NOCASE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha.txt", "beta.txt", "Delta.dat", "gamma.txt", "sub"}));
    CheckLinks(list);
    const _EDIRLIST_ENTRY* alpha = list->first;
    // The size 5 comes from the "12345" written to each file.
    EXPECT_EQ(alpha->size, 5u);
    EXPECT_EQ(alpha->attributes, EDIR_ATTR_NORMAL);
    EXPECT_EQ(list->last->attributes, EDIR_ATTR_DIRECTORY);

    // Removing entries keeps the first, last and count right.
    dir_ListEntryRemove(list->first);
    dir_ListEntryRemove(list->last);
    dir_ListEntryRemove(list->first->next);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"beta.txt", "gamma.txt"}));
    CheckLinks(list);
    dir_ListFree(list);

    // EDIR_WITH_DIRECTORY prefixes each name with the directory part as typed ("d\\"). *.TXT
    // matches the .txt files without case and leaves out Delta.dat and sub.
    list = dir_ListMake("d\\*.TXT", EDIR_WITH_DIRECTORY);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d\\Alpha.txt", "d\\beta.txt", "d\\gamma.txt"}));
    dir_ListFree(list);

    // EDIR_KEEP_PARENT keeps ".." but still drops ".". Without the no-case flag the sort is by
    // byte, which puts ".." first.
    list = dir_ListMake("D\\*", EDIR_KEEP_PARENT);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names = Names(list);
    EXPECT_EQ(names.front(), ".."); // case-sensitive: '.' sorts first
    EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
    dir_ListFree(list);

    // A pattern with no matches yields null, not an empty list.
    EXPECT_EQ(dir_ListMake("D\\*.NONE", 0), nullptr);
    EXPECT_EQ(mem_GlobalStateGet()->count, blocksBefore);
}

} // namespace
