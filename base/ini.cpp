// Section/key text parser.
#include "base/ini.h"

#include <cstring>
#include <vector>

#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "base/text.h"

IniParserState ini_State = {nullptr, 0, nullptr, nullptr, 0, 0};

namespace {

// The lines of the loaded file, split once at load: where each starts (the
// last entry where a look through every line leaves the cursor), and the
// section lines in file order with a hash of their names. A section search
// looks through these rather than through every line, and the cursor moves
// on by the table rather than by looking for the line's end.
struct IniSection {
    uint32_t index;  // the section line's number
    uint32_t nameLength;
    uint32_t hash;   // of the name (upper case, as a section name is)
};
std::vector<char*> ini_Lines;
LIFE_OBJECT(LIFE_PROCESS, ini_Lines)
std::vector<IniSection> ini_Sections;
LIFE_OBJECT(LIFE_PROCESS, ini_Sections)

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The start of the line after `line`: behind its "\n" and zero byte. Lines
// are found by that pair, so a zero byte inside a line cannot split it.
char* ini_After(char* line) {
    char* end = ini_State.buffer + ini_State.size;
    for (char* p = line; p + 1 < end; p++)
        if (p[0] == '\n' && p[1] == 0) return p + 2;
    return end;
}

// The current line, moving the cursor on; null at the end. A cursor set
// elsewhere than the start of its numbered line is followed as it stands.
char* ini_Advance() {
    if (!ini_State.buffer || ini_State.lineIndex >= ini_State.lineCount) return nullptr;
    char* line = ini_State.cursor;
    const uint32_t i = ini_State.lineIndex;
    ini_State.previous = line;
    ini_State.cursor = i + 1 < ini_Lines.size() && ini_Lines[i] == line ? ini_Lines[i + 1] : ini_After(line);
    ini_State.lineIndex++;
    return line;
}

uint32_t ini_NameHash(const char* name, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; i++) h = (h ^ (uint8_t)upper(name[i])) * 16777619u;
    return h;
}

bool ini_IsSectionEnd(const char* line) {
    if (line[0] != '[') return false;
    const char* p = line + 1;
    while (*p && isSpace(*p)) p++;
    return *p != 0;
}

bool ini_IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Walks the lines as the cursor does and keeps where each starts and which
// are section lines.
void ini_Split() {
    ini_Lines.clear();
    ini_Sections.clear();
    ini_Lines.reserve(ini_State.lineCount + 1);
    char* line = ini_State.buffer;
    for (uint32_t i = 0; i < ini_State.lineCount; i++) {
        ini_Lines.push_back(line);
        if (line[0] == '[') {
            uint32_t run = 0;
            while (ini_IsNameChar(line[1 + run])) run++;
            if (run > 0) ini_Sections.push_back(IniSection{i, run, ini_NameHash(line + 1, run)});
        }
        line = ini_After(line);
    }
    ini_Lines.push_back(line);
}

// A value beyond the 32-bit range reads as the nearest end of it.
int32_t ini_Number(const char* p, const char* end) { return text_ToInt32(p, static_cast<size_t>(end - p)); }

int32_t ini_LoadEx(const char* path, bool upperCase) {
    if (ini_State.buffer) ini_Unload(); // one file at a time, without leaking the last one
    if (!path || !file_Exists(path)) return 0;
    int32_t size = file_RawLoaderEx(path, nullptr, 0);
    if (size < 0 || size == INT32_MAX) return 0;
    auto* buf = static_cast<char*>(mem_AllocInHeap1(static_cast<uint32_t>(size) + 1, "config file buffer"));
    if (!buf) return 0;
    if (file_RawLoaderEx(path, buf, static_cast<size_t>(size)) != size) {
        mem_FreeInHeap1(buf);
        return 0;
    }
    buf[size] = 0;
    uint32_t lines = 0;
    for (int32_t i = 0; i < size; i++) {
        char c = buf[i];
        if (c == '\r' && i + 1 < size && buf[i + 1] == '\n') {
            buf[i] = '\n';
            buf[i + 1] = 0;
            lines++;
            i++;
            continue;
        }
        if (c == '\t') c = ' ';
        else if (upperCase) c = upper(c);
        buf[i] = c;
    }
    ini_State.buffer = buf;
    ini_State.size = static_cast<uint32_t>(size);
    ini_State.cursor = buf;
    ini_State.previous = buf;
    ini_State.lineCount = lines;
    ini_State.lineIndex = 0;
    ini_Split();
    return 1;
}

} // namespace

int32_t ini_Load(const char* path) { return ini_LoadEx(path, true); }
int32_t ini_LoadKeepCase(const char* path) { return ini_LoadEx(path, false); }

int32_t ini_Unload(void) {
    if (ini_State.buffer) mem_FreeInHeap1(ini_State.buffer);
    ini_State.buffer = nullptr;
    ini_State.size = 0;
    ini_State.cursor = nullptr;
    ini_State.previous = nullptr;
    ini_State.lineCount = 0;
    ini_State.lineIndex = 0;
    ini_Lines.clear();
    ini_Sections.clear();
    return 1;
}

char* ini_LineNext(char* buffer, size_t size) {
    if (!buffer || size == 0) return nullptr;
    char* line = ini_Advance();
    if (!line) return nullptr;
    size_t n = 0;
    while (n + 1 < size && line[n]) {
        buffer[n] = line[n];
        n++;
    }
    buffer[n] = 0;
    return buffer;
}

int32_t ini_SectionFind(const char* name) {
    if (!ini_State.buffer || !name || ini_State.lineCount == 0) return 0;
    const size_t want = strlen(name);
    const uint32_t hash = ini_NameHash(name, want);
    for (const IniSection& sec : ini_Sections) {
        if (sec.nameLength != want || sec.hash != hash) continue;
        const char* line = ini_Lines[sec.index];
        bool same = true;
        for (size_t i = 0; i < want && same; i++) same = line[1 + i] == upper(name[i]);
        if (!same) continue;
        ini_State.previous = ini_Lines[sec.index];
        ini_State.cursor = ini_Lines[sec.index + 1];
        ini_State.lineIndex = sec.index + 1;
        return 1;
    }
    // Not found: the cursor stands behind the last line.
    ini_State.previous = ini_Lines[ini_State.lineCount - 1];
    ini_State.cursor = ini_Lines[ini_State.lineCount];
    ini_State.lineIndex = ini_State.lineCount;
    return 0;
}

int32_t ini_KeyGet(const char* key, char* value, size_t valueSize, int32_t* number) {
    if (number) *number = 0;
    if (!ini_State.buffer || !key) return 0;
    char* saveCursor = ini_State.cursor;
    char* savePrevious = ini_State.previous;
    uint32_t saveIndex = ini_State.lineIndex;
    size_t want = strlen(key);
    while (char* line = ini_Advance()) {
        if (ini_IsSectionEnd(line)) break;
        size_t k = 0;
        while (line[k] && line[k] != '\n' && line[k] != '\r' && line[k] != '=') k++;
        if (k == 0 || line[k] != '=') continue;
        size_t keyLen = k;
        while (keyLen > 0 && line[keyLen - 1] == ' ') keyLen--;
        if (keyLen != want) continue;
        bool same = true;
        for (size_t i = 0; i < keyLen && same; i++) same = upper(line[i]) == upper(key[i]);
        if (!same) continue;
        const char* v = line + k + 1;
        const char* end = v;
        while (*end && *end != '\n' && *end != '\r' && *end != ';') end++;
        while (v < end && *v == ' ') v++;
        while (end > v && end[-1] == ' ') end--;
        if (value && valueSize > 0) {
            size_t n = static_cast<size_t>(end - v);
            if (n > valueSize - 1) n = valueSize - 1;
            memcpy(value, v, n);
            value[n] = 0;
            // A value cut at an inner blank loses that blank too.
            while (n > 0 && value[n - 1] == ' ') value[--n] = 0;
        }
        if (number) *number = ini_Number(v, end);
        return 1;
    }
    // Not found: the cursor stays where the search began.
    ini_State.cursor = saveCursor;
    ini_State.previous = savePrevious;
    ini_State.lineIndex = saveIndex;
    return 0;
}

int32_t ini_SectionKeyGet(const char* section, const char* key, char* value, size_t valueSize, int32_t* number) {
    if (number) *number = 0;
    if (!ini_SectionFind(section)) return 0;
    return ini_KeyGet(key, value, valueSize, number);
}
