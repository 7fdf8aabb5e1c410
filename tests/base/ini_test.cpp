// Section/key text parser: section, key and comment rules, line handling and
// the buffer's lifetime.
#include "base/ini.h"

#include <strings.h>

#include <cstring>

#include "file_fixture.h"
#include "mkdata.h"

namespace {

// Fixture on FileEnv, whose WriteText and Write create the files that ini_Load and pff_Open then
// open by name; the helpers build "\r\n" text and count heap blocks.
class Ini : public FileEnv {
protected:
    // Joins lines with "\r\n" after each.
    static std::string Crlf(std::initializer_list<const char*> lines) {
        std::string s;
        // Every line, the last one included, gets its "\r\n", because the parser counts only lines
        // that end in that pair. Text after the last pair is never read, as OnlyCrLfEndsALine
        // shows.
        for (const char* l : lines) s += std::string(l) + "\r\n";
        return s;
    }
    int HeapBlocks(const MemHeap& h) {
        // Walks the heap's chain from first through next. A test can then see one block appear for
        // each loaded buffer and disappear on unload.
        int n = 0;
        for (const MemBlock* b = h.first; b; b = b->next) n++;
        return n;
    }
};

TEST_F(Ini, SectionAndKeyRules) {
    // Covers a comment line, blanks and tabs around keys, a trailing "; comment", a trailing blank
    // in a value, an empty value, a line without '=', a line without a key, a number followed by
    // letters, text after a closing bracket, and a header with no closing bracket.
    WriteText("KRX.CFG", Crlf({
                             "; a comment line",
                             "[display]",
                             "  PAGE_FLIPPING  =  1   ; flip pages",
                             "\tWIDTH\t=\t640",
                             "NAME = Red Baron ",
                             "EMPTY =",
                             "NOEQUALS",
                             "=orphan",
                             "NEG=-12x",
                             "[CONNECTION] trailing text",
                             "BAUDRATE=19200",
                             "[AUDIO",
                             "DIRECTSOUND=0",
                         }));
    // The file was written as "KRX.CFG" and is loaded as "krx.cfg", so the name lookup ignores
    // case. Success returns 1.
    ASSERT_EQ(ini_Load("krx.cfg"), 1);
    struct Case {
        const char* section;
        const char* key;
        int found;
        const char* value;
        int32_t number;
    } cases[] = {
        {"DISPLAY", "PAGE_FLIPPING", 0, "", 0}, // leading blanks stay part of the key
        {"DISPLAY", "  PAGE_FLIPPING", 1, "1", 1},
        {"display", "  page_flipping", 1, "1", 1},
        {"DISPLAY", " WIDTH", 1, "640", 640}, // tabs became blanks
        {"DISPLAY", "NAME", 1, "RED BARON", 0}, // upper-cased, blanks trimmed
        {"DISPLAY", "EMPTY", 1, "", 0},
        {"DISPLAY", "NOEQUALS", 0, "", 0},
        {"DISPLAY", "NEG", 1, "-12X", -12},
        {"DISPLAY", "BAUDRATE", 0, "", 0}, // belongs to the next section
        {"CONNECTION", "BAUDRATE", 1, "19200", 19200},
        {"AUDIO", "DIRECTSOUND", 1, "0", 0}, // the closing bracket is not required
        {"LOCALE", "LANGUAGE", 0, "", 0},
    };
    for (const Case& c : cases) {
        // The value starts as "untouched" and the number as 99. A miss leaves the value buffer
        // alone, but the expected number is still 0, so the number is written even when nothing is
        // found. A value with no leading digits, such as "RED BARON", also gives 0, and "-12X"
        // gives -12.
        char value[64] = "untouched";
        int32_t number = 99;
        int32_t r = ini_SectionKeyGet(c.section, c.key, value, sizeof value, &number);
        EXPECT_EQ(r != 0, c.found != 0) << c.section << "/" << c.key;
        if (c.found) {
            EXPECT_STREQ(value, c.value) << c.section << "/" << c.key;
        } else {
            EXPECT_STREQ(value, "untouched") << c.section << "/" << c.key;
        }
        EXPECT_EQ(number, c.number) << c.section << "/" << c.key;
    }
}

// With case kept, "[lower]" is not a header that the section search matches. "upper" still finds
// "[UPPER]" because names are compared without case, and the value keeps its mixed case.
TEST_F(Ini, KeepCaseNeedsUpperCaseSectionNames) {
    WriteText("A.TXT", Crlf({"[lower]", "Key=Value", "[UPPER]", "Key=Mixed Case"}));
    ASSERT_EQ(ini_LoadKeepCase("A.TXT"), 1);
    char value[32] = "";
    EXPECT_EQ(ini_SectionFind("LOWER"), 0);
    EXPECT_EQ(ini_SectionKeyGet("upper", "KEY", value, sizeof value, nullptr), 1);
    EXPECT_STREQ(value, "Mixed Case");
}

TEST_F(Ini, RepeatedKeysComeInFileOrder) {
    // ini_KeyGet carries on from where the last call left the cursor. Each call returns the next
    // "STRING" line in file order, and the search stops at "[NEXT]", so "four" is never returned.
    WriteText("MENU.TXT", Crlf({"[STRINGS]", "STRING=one", "OTHER=x", "STRING=two", "STRING=three", "[NEXT]",
                                "STRING=four"}));
    ASSERT_EQ(ini_Load("MENU.TXT"), 1);
    ASSERT_NE(ini_SectionFind("STRINGS"), 0);
    std::vector<std::string> got;
    char value[16];
    while (ini_KeyGet("STRING", value, sizeof value, nullptr)) got.push_back(value);
    EXPECT_EQ(got, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    // A key asked out of order after the search ended is not found; a fresh
    // section search finds it again.
    ASSERT_NE(ini_SectionFind("STRINGS"), 0);
    // Reading "OTHER" first moves the cursor past "STRING=one". The next "STRING" lookup therefore
    // returns "TWO", not "ONE".
    EXPECT_EQ(ini_KeyGet("OTHER", value, sizeof value, nullptr), 1);
    EXPECT_EQ(ini_KeyGet("STRING", value, sizeof value, nullptr), 1);
    EXPECT_STREQ(value, "TWO");
}

// The section search as a look through every line from the top, with only
// the line reader: what a search through the found sections must match.
int32_t LineByLineSectionFind(const char* name) {
    // Reference search. With no buffer or no counted lines it finds nothing.
    if (!ini_State.buffer || ini_State.lineCount == 0) return 0;
    // Rewinds cursor, previous and lineIndex to the buffer start. The test compares all three
    // against what ini_SectionFind leaves, so the reference must start from the same state.
    ini_State.cursor = ini_State.buffer;
    ini_State.previous = ini_State.buffer;
    ini_State.lineIndex = 0;
    static char line[8192];
    size_t want = strlen(name);
    while (ini_LineNext(line, sizeof line)) {
        // A header is a '[' in the first column followed by a run of A-Z, 0-9 and '_'. Anything
        // else ends the run. So "[REG1_TOD1] again" has a run of 9, "[A-B]" has the run "A", and
        // "[  X]", "[" and " [INDENTED]" have no run at all. Under ini_LoadKeepCase, lower-case
        // letters end the run too.
        if (line[0] != '[') continue;
        size_t run = 0;
        while ((line[1 + run] >= 'A' && line[1 + run] <= 'Z') || (line[1 + run] >= '0' && line[1 + run] <= '9') ||
               line[1 + run] == '_')
            run++;
        // The run must be exactly as long as the name. "REG1_TOD" therefore misses "[REG1_TOD10]",
        // and an empty name or one with a trailing blank never matches.
        if (run == 0 || run != want) continue;
        // The run is compared without case, and the search stops at the first match, leaving the
        // line reader just past that header.
        if (strncasecmp(line + 1, name, run) == 0) return 1;
    }
    return 0;
}

// Checks ini_SectionFind against the reference for every name and key under both loadings. It
// compares the result, the reader's state afterwards, two key reads and the next raw line.
TEST_F(Ini, SectionSearchMeetsALookThroughEveryLine) {
    std::string text = Crlf({"; [COMMENT] a comment line",
                             "[REG1_TOD1]",
                             "K=1 ; [X] a comment",
                             "sky_rgb=1,2",
                             "3,4",
                             "[reg1_tod1]",
                             "K=lower",
                             "[REG1_TOD1] again",
                             "K=2",
                             "k = 3",
                             "[REG1_TOD10]",
                             "K=10",
                             "[REG1",
                             "K=open",
                             "[  X]",
                             "K=blank",
                             "[",
                             "K=bracket",
                             "[A-B]",
                             "K=ab",
                             " [INDENTED]",
                             "K=indented"});
    // A "\n" with a zero byte behind it splits a line where no "\r\n" was.
    text += std::string("[Q]\n\0[R]\r\n", 10) + Crlf({"K=r", "[LAST]", "K=last"}) + "[TAIL]\r";
    WriteText("ART.CFG", text);
    // The names include a prefix, a longer neighbour, bracket-only and punctuated headers, a
    // commented-out header, an indented header, an empty name and a name with a trailing blank.
    const char* names[] = {"REG1_TOD1", "reg1_tod1", "REG1_TOD10", "REG1_TOD", "REG1", "A", "A-B", "X", "Q", "R",
                           "LAST", "TAIL", "COMMENT", "INDENTED", "", "MISSING", "REG1_TOD1 "};
    const char* keys[] = {"K", "k", "SKY_RGB", "MISSING"};
    struct Seen {
        int32_t found;
        char* cursor;
        char* previous;
        uint32_t index;
        int32_t keyFound[2];
        std::string values[2];
        int32_t numbers[2];
        std::string nextLine;
    };
    // Runs one finder and then reads the same key twice, so the second read tests how the search
    // continues from the cursor. The next line after that, or "(end)", shows where the reader
    // stopped.
    auto look = [&](int32_t (*find)(const char*), const char* name, const char* key) {
        Seen s{};
        s.found = find(name);
        s.cursor = ini_State.cursor;
        s.previous = ini_State.previous;
        s.index = ini_State.lineIndex;
        for (int i = 0; i < 2; i++) {
            char value[32] = "";
            s.keyFound[i] = ini_KeyGet(key, value, sizeof value, &s.numbers[i]);
            s.values[i] = value;
        }
        char line[64];
        s.nextLine = ini_LineNext(line, sizeof line) ? line : "(end)";
        return s;
    };
    // Both loadings are compared, because upper-casing turns "[reg1_tod1]" into a matching header
    // that keep-case loading does not match.
    for (bool keepCase : {false, true}) {
        ASSERT_EQ(keepCase ? ini_LoadKeepCase("ART.CFG") : ini_Load("ART.CFG"), 1);
        for (const char* name : names) {
            for (const char* key : keys) {
                Seen want = look(LineByLineSectionFind, name, key);
                Seen got = look(ini_SectionFind, name, key);
                std::string where = std::string(keepCase ? "keep case " : "upper case ") + "[" + name + "] " + key;
                EXPECT_EQ(got.found, want.found) << where;
                EXPECT_EQ(got.cursor, want.cursor) << where;
                EXPECT_EQ(got.previous, want.previous) << where;
                EXPECT_EQ(got.index, want.index) << where;
                for (int i = 0; i < 2; i++) {
                    EXPECT_EQ(got.keyFound[i], want.keyFound[i]) << where;
                    EXPECT_EQ(got.values[i], want.values[i]) << where;
                    EXPECT_EQ(got.numbers[i], want.numbers[i]) << where;
                }
                EXPECT_EQ(got.nextLine, want.nextLine) << where;
            }
        }
    }
    // The search finds the first of two sections of one name, and what a
    // lower-case name finds depends on the loading.
    ASSERT_EQ(ini_Load("ART.CFG"), 1);
    char value[16];
    // "[reg1_tod1]" matches after upper-casing, but the earlier "[REG1_TOD1]" is found first. Its
    // value "1" has the trailing comment removed.
    EXPECT_EQ(ini_SectionKeyGet("reg1_tod1", "K", value, sizeof value, nullptr), 1);
    EXPECT_STREQ(value, "1");
    // The zero byte's split makes a line of its own, and the walk stops
    // after as many lines as the file has "\r\n" pairs.
    EXPECT_EQ(ini_SectionKeyGet("R", "K", value, sizeof value, nullptr), 1);
    // "K=r" comes back as "R" because ini_Load upper-cases the text.
    EXPECT_STREQ(value, "R");
    EXPECT_EQ(ini_SectionKeyGet("LAST", "K", value, sizeof value, nullptr), 0);
    // "[TAIL]" ends in a lone "\r" and lies past the counted lines.
    EXPECT_EQ(ini_SectionFind("TAIL"), 0);
    ASSERT_EQ(ini_LoadKeepCase("ART.CFG"), 1);
    EXPECT_EQ(ini_SectionKeyGet("REG1_TOD1", "K", value, sizeof value, nullptr), 1);
    EXPECT_EQ(ini_KeyGet("K", value, sizeof value, nullptr), 0);  // the lower-case line ends it
    // "A" matches the run of "[A-B]", and keep-case loading leaves its value as "ab".
    EXPECT_EQ(ini_SectionKeyGet("A", "K", value, sizeof value, nullptr), 1);
    EXPECT_STREQ(value, "ab");
}

TEST_F(Ini, OnlyCrLfEndsALine) {
    WriteText("LF.TXT", "[DISPLAY]\nPAGE_FLIPPING=1\n");
    ASSERT_EQ(ini_Load("LF.TXT"), 1);
    // A file with only "\n" endings counts zero lines, so no section can be found.
    EXPECT_EQ(ini_State.lineCount, 0u);
    EXPECT_EQ(ini_SectionFind("DISPLAY"), 0);

    // Text behind the last "\r\n" is never read.
    WriteText("TAIL.TXT", "[A]\r\nK=1\r\nL=2");
    ASSERT_EQ(ini_Load("TAIL.TXT"), 1);
    EXPECT_EQ(ini_State.lineCount, 2u);
    // A null value buffer with size 0 still reports whether the key exists.
    EXPECT_EQ(ini_SectionKeyGet("A", "K", nullptr, 0, nullptr), 1);
    EXPECT_EQ(ini_SectionKeyGet("A", "L", nullptr, 0, nullptr), 0);
}

TEST_F(Ini, LinesAndValuesOfAnyLengthStayInTheirBuffers) {
    std::string longValue(5000, 'v');
    std::string longLine = "[" + std::string(3000, 'S') + "]";
    WriteText("LONG.TXT", Crlf({longLine.c_str(), ("K=" + longValue).c_str(), "[B]", "X=abcdefghij"}));
    ASSERT_EQ(ini_Load("LONG.TXT"), 1);
    // The 3000-character header still matches a lower-case search, so header lines longer than any
    // fixed line buffer are handled.
    EXPECT_NE(ini_SectionFind(std::string(3000, 's').c_str()), 0);
    char small[8];
    memset(small, '#', sizeof small);
    // Size 5 holds four characters and the zero, and nothing is written past index 4.
    EXPECT_EQ(ini_KeyGet("K", small, 5, nullptr), 1);
    EXPECT_STREQ(small, "VVVV"); // value size 5: four characters and the zero
    EXPECT_EQ(small[5], '#');
    EXPECT_EQ(ini_SectionKeyGet("B", "X", small, sizeof small, nullptr), 1);
    // sizeof small is 8, so seven characters of "ABCDEFGHIJ" fit before the zero.
    EXPECT_STREQ(small, "ABCDEFG");

    // Rewinds the reader by hand so the following calls return raw lines from the top.
    ini_State.cursor = ini_State.buffer;
    ini_State.lineIndex = 0;
    char line[16];
    memset(line, '#', sizeof line);
    // Size 10 gives 9 characters and the zero. line[10] keeps its '#', so nothing is written past
    // the given size.
    ASSERT_NE(ini_LineNext(line, 10), nullptr);
    EXPECT_EQ(strlen(line), 9u);
    EXPECT_EQ(line[10], '#');
    ASSERT_NE(ini_LineNext(line, sizeof line), nullptr);
    // The long line is cut to 15 characters, and the rest of it is skipped, not returned as the
    // next line. The line after it reads as "[B]\n".
    EXPECT_STREQ(line, "K=VVVVVVVVVVVVV");
    ASSERT_NE(ini_LineNext(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "[B]\n");
    ASSERT_NE(ini_LineNext(line, sizeof line), nullptr);
    // The fourth read returns "X=...", and a fifth read past the counted lines gives null.
    EXPECT_EQ(ini_LineNext(line, sizeof line), nullptr);
}

// Each load takes one block from mem_AltHeap1, and loading again frees the old block first, so the
// count stays at before + 1. Unload returns 1, frees the block and clears the buffer, so later
// searches fail. Loading a missing file returns 0.
TEST_F(Ini, LoadingAgainFreesTheFirstBufferAndUnloadClears) {
    WriteText("A.TXT", Crlf({"[A]", "K=1"}));
    int before = HeapBlocks(mem_Process.mem_AltHeap1);
    ASSERT_EQ(ini_Load("A.TXT"), 1);
    EXPECT_EQ(HeapBlocks(mem_Process.mem_AltHeap1), before + 1);
    ASSERT_EQ(ini_Load("A.TXT"), 1);
    EXPECT_EQ(HeapBlocks(mem_Process.mem_AltHeap1), before + 1);
    EXPECT_EQ(ini_Unload(), 1);
    EXPECT_EQ(HeapBlocks(mem_Process.mem_AltHeap1), before);
    EXPECT_EQ(ini_State.buffer, nullptr);
    EXPECT_EQ(ini_SectionFind("A"), 0);
    EXPECT_EQ(ini_KeyGet("K", nullptr, 0, nullptr), 0);
    EXPECT_EQ(ini_Load("MISSING.TXT"), 0);
}

TEST_F(Ini, ReadsFromAnArchive) {
    // Builds an archive holding "CENSOR.TXT" and registers it with file_PffSlotAdd. ini_Load then
    // finds the entry under a lower-case name and upper-cases its text.
    Write("A.PFF", mkdata_PffBuild({{"CENSOR.TXT", Bytes(Crlf({"[WORDS]", "WORD=darn"})), true}}));
    PffRecord* pff = pff_Open("A.PFF");
    ASSERT_NE(pff, nullptr);
    file_PffSlotAdd(pff);
    char value[16];
    ASSERT_EQ(ini_Load("censor.txt"), 1);
    EXPECT_EQ(ini_SectionKeyGet("WORDS", "WORD", value, sizeof value, nullptr), 1);
    EXPECT_STREQ(value, "DARN");
}

} // namespace
