// The wizard's line reader and entry list.
#include "update/wiz_ini.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/files.h"

// Head of the entry list that wiz_EntryCreate pushes onto and wiz_EntryFreeAll empties; the list
// owns every entry, each allocated with new.
WizEntry* wiz_EntryList = nullptr;

namespace {

// The loaded text: every line as "text\n\0", one after another.
struct IniState {
    // A line is stored as its bytes with the CR LF pair turned into LF and NUL, so Line() yields a
    // C string that still ends in LF.
    std::vector<char> text;
    // Offsets rather than pointers, because text reallocates while the loader appends to it.
    std::vector<size_t> lines;  // offsets of the lines
    // One cursor shared by wiz_IniNextLine, wiz_IniFindSection and wiz_IniNextKey, so each call
    // starts where the one before left it.
    size_t current = 0;         // index of the current line
};
// Replaced whole by a successful load and emptied by wiz_IniFree; there is never more than one
// file.
IniState g_ini;
WizLoadError g_loadError = WIZ_LOAD_OK;
int32_t g_loadErrorLine = 0;

// Returns 0 so that a load can end with return LoadFailed(...).
int32_t LoadFailed(WizLoadError error, int32_t line) {
    g_loadError = error;
    g_loadErrorLine = line;
    return 0;
}

// Copies at most size - 1 of the n bytes and always terminates when size > 0; size 4 and n 10 copy
// 3 bytes, size 0 writes nothing.
void CopyCut(char* dst, size_t size, const char* src, size_t n) {
    if (size == 0) return;
    if (n > size - 1) n = size - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
}

// A section line's name: the run of upper-case letters, digits and
// underscores after "[".
bool SectionName(const char* line, char* out, size_t outSize) {
    if (line[0] != '[') return false;
    size_t n = 0;
    const char* p = line + 1;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_') p++, n++;
    // "[]" or "[abc]" has no name here, yet wiz_IniNextKey still stops at such a line because it
    // tests only the '['.
    if (n == 0) return false;
    CopyCut(out, outSize, line + 1, n);
    return true;
}

// A key line: key before the first '=' (trailing blanks off), value after it
// to the line end or ';' (leading blanks off). Both must have at least one
// character before trimming, as the scan pattern needs.
bool KeyLine(const char* line, char* key, size_t keySize, const char** value, size_t* valueLen) {
    // k is the length before the first '=' or line end; k 0 rejects "=1", and a line with no '='
    // stops at its LF.
    size_t k = strcspn(line, "\n\r=");
    if (k == 0 || line[k] != '=') return false;
    const char* v = line + k + 1;
    // The value ends at ';', so "A=1;note" gives "1", while "A=" and "A=;x" have no value and are
    // not key lines.
    size_t vn = strcspn(v, "\n\r;");
    if (vn == 0) return false;
    size_t kn = k;
    while (kn > 0 && (line[kn - 1] == ' ' || line[kn - 1] == '\t')) kn--;
    CopyCut(key, keySize, line, kn);
    while (vn > 0 && (*v == ' ' || *v == '\t')) v++, vn--;
    *value = v;
    *valueLen = vn;
    return true;
}

}  // namespace

int32_t wiz_IniLoadFile(const char* fileName) {
    // Freeing first makes a failed load leave nothing loaded; the new text is built in a local
    // state and moved in only at the end.
    wiz_IniFree();
    g_loadError = WIZ_LOAD_OK;
    g_loadErrorLine = 0;
    if (!fileName || !*fileName) return LoadFailed(WIZ_LOAD_MISSING, 0);
    int h = plat_FileOpen(fileName, PLAT_OPEN_READ);
    // The existence check separates a missing file from one that is there but cannot be opened.
    if (h < 0) return LoadFailed(plat_FileExists(fileName) ? WIZ_LOAD_UNREADABLE : WIZ_LOAD_MISSING, 0);
    int64_t size = plat_FileSizeOf(h);
    if (size < 0) {
        plat_FileClose(h);
        return LoadFailed(WIZ_LOAD_UNREADABLE, 0);
    }
    // Configuration files are small; a huge one is not one of them.
    if (size > (int64_t)16 * 1024 * 1024) {
        plat_FileClose(h);
        return LoadFailed(WIZ_LOAD_TOO_LARGE, 0);
    }
    std::vector<char> raw((size_t)size);
    // An empty file skips the read; got 0 then equals size 0 and the load succeeds with no lines.
    int32_t got = size ? plat_FileRead(h, raw.data(), (uint32_t)size) : 0;
    plat_FileClose(h);
    if (got != (int32_t)size) return LoadFailed(WIZ_LOAD_UNREADABLE, 0);

    IniState st;
    st.text.reserve(raw.size() + raw.size() / 8 + 1);
    size_t start = 0;
    int32_t lineNo = 1;
    // Lines are cut only at CR LF; lineNo counts from 1 and names the line at fault in errors.
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (c == 0) return LoadFailed(WIZ_LOAD_NOT_TEXT, lineNo);
        if (c == '\n') return LoadFailed(WIZ_LOAD_NOT_TEXT, lineNo);  // an LF without its CR
        if (c != '\r') continue;
        if (i + 1 >= raw.size()) break;  // a CR at the very end: no line end
        if (raw[i + 1] != '\n') return LoadFailed(WIZ_LOAD_NOT_TEXT, lineNo);
        size_t len = i - start;
        // len excludes the CR: a line of 127 characters loads, one of 128 fails.
        if (len >= (size_t)WIZ_LINE_MAX) return LoadFailed(WIZ_LOAD_LONG_LINE, lineNo);
        // The offset is taken before the insert, so it points at the line's first byte.
        st.lines.push_back(st.text.size());
        st.text.insert(st.text.end(), raw.begin() + (ptrdiff_t)start, raw.begin() + (ptrdiff_t)i);
        st.text.push_back('\n');
        st.text.push_back(0);
        // Skips the LF of the pair; start is then the byte after it.
        i++;
        start = i + 1;
        lineNo++;
    }
    // What follows the last CR LF is not a line; it still must be text.
    for (size_t i = start; i < raw.size(); i++)
        if (raw[i] == '\n') return LoadFailed(WIZ_LOAD_NOT_TEXT, lineNo);
    // The fresh state's cursor is 0, so reading starts at the first line.
    g_ini = std::move(st);
    return 1;
}

WizLoadError wiz_IniLoadError(int32_t* line) {
    // line may be null when only the reason is wanted.
    if (line) *line = g_loadErrorLine;
    return g_loadError;
}

// Assigning an empty state releases both vectors and resets the cursor.
void wiz_IniFree(void) { g_ini = IniState{}; }

int32_t wiz_IniLineCount(void) { return (int32_t)g_ini.lines.size(); }

// No bounds check: every caller tests the index against lines.size() first.
static const char* Line(size_t index) { return g_ini.text.data() + g_ini.lines[index]; }

char* wiz_IniNextLine(char* buffer, int32_t length) {
    if (!buffer || length <= 0 || g_ini.current >= g_ini.lines.size()) return nullptr;
    const char* line = Line(g_ini.current++);
    // A line longer than the buffer is cut and the cursor still moves on; length 4 on "ABCDE\n"
    // gives "ABC".
    CopyCut(buffer, (size_t)length, line, strlen(line));
    return buffer;
}

const char* wiz_IniFindSection(const char* name) {
    // Rewinds even for a null name; after a miss the cursor stands at the end, so a following
    // wiz_IniNextKey finds nothing.
    g_ini.current = 0;
    if (!name) return nullptr;
    char found[WIZ_LINE_MAX];
    while (g_ini.current < g_ini.lines.size()) {
        const char* line = Line(g_ini.current++);
        // The whole name must match: "[FILES2]" does not match "FILES", but "[FILES]x" does.
        if (SectionName(line, found, sizeof found) && strcmp(found, name) == 0) return line;
    }
    return nullptr;
}

int32_t wiz_IniNextKey(const char* key, char* value, int32_t length, int32_t* number) {
    if (!key) return 0;
    char found[WIZ_LINE_MAX];
    while (g_ini.current < g_ini.lines.size()) {
        const char* line = Line(g_ini.current);
        // The section line is not consumed, so the cursor stays on it and a later call stops there
        // too.
        if (line[0] == '[') return 0;
        // The cursor passes non-matching lines, so repeated calls yield the successive lines of
        // one key.
        g_ini.current++;
        const char* v = nullptr;
        size_t vn = 0;
        if (!KeyLine(line, found, sizeof found, &v, &vn) || strcmp(found, key) != 0) continue;
        char copy[WIZ_LINE_MAX];
        // v is not terminated at vn, so the value is first made a C string; number reads this
        // whole copy even when the caller's value is cut, as "COUNT=1234" with length 3 gives "12"
        // and 1234.
        CopyCut(copy, sizeof copy, v, vn);
        if (value && length > 0) CopyCut(value, (size_t)length, copy, strlen(copy));
        // strtol stops at the first non-digit: "12abc" gives 12 and "abc" gives 0.
        if (number) *number = (int32_t)strtol(copy, nullptr, 10);
        return 1;
    }
    return 0;
}

int32_t wiz_IniGetKey(const char* section, const char* key, char* value, int32_t length, int32_t* number) {
    if (!wiz_IniFindSection(section)) return 0;
    return wiz_IniNextKey(key, value, length, number);
}

void wiz_FirstItem(const char* value, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    out[0] = 0;
    if (!value) return;
    const char* p = value;
    while (*p == ',') p++;
    CopyCut(out, outSize, p, strcspn(p, ","));
}

namespace {

// An entry value's items: name, time, number; empty items are skipped.
int SplitEntry(const char* value, const char* items[3], size_t lens[3]) {
    int n = 0;
    const char* p = value ? value : "";
    while (*p && n < 3) {
        size_t len = strcspn(p, ",");
        // Empty items are dropped, so later items move up: in "a,,5" the 5 is the time item. Items
        // after the third are ignored.
        if (len > 0) {
            items[n] = p;
            lens[n] = len;
            n++;
        }
        p += len;
        if (*p == ',') p++;
    }
    return n;
}

// A decimal integer item (blanks around it allowed) within lo..hi.
bool IntegerItem(const char* item, size_t len, int64_t lo, int64_t hi) {
    char num[WIZ_LINE_MAX];
    CopyCut(num, sizeof num, item, len);
    const char* p = num;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // A sign alone, blanks alone or any non-digit start is not an integer.
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        // Stopping past 2^40, far beyond either 32-bit limit, keeps v from overflowing and rejects
        // long digit runs.
        if (v > (int64_t)1 << 40) return false;
    }
    while (*p == ' ' || *p == '\t') p++;
    // Text after the number, as in "12x", rejects the item.
    if (*p) return false;
    if (negative) v = -v;
    // " -5 " fails the time range 0..INT32_MAX; "2147483647" passes it.
    return v >= lo && v <= hi;
}

}  // namespace

WizEntryCheck wiz_EntryValueCheck(const char* value) {
    const char* items[3] = {};
    size_t lens[3] = {};
    int n = SplitEntry(value, items, lens);
    if (n < 2) return WIZ_ENTRY_NO_TIME;
    if (!IntegerItem(items[1], lens[1], 0, INT32_MAX)) return WIZ_ENTRY_OUT_OF_RANGE;
    if (n > 2 && !IntegerItem(items[2], lens[2], INT32_MIN, INT32_MAX)) return WIZ_ENTRY_OUT_OF_RANGE;
    return WIZ_ENTRY_VALID;
}

WizEntry* wiz_EntryCreate(const char* value) {
    // Value-initialized, so flags are 0, the name empty, and a missing time or number stays 0.
    WizEntry* e = new (std::nothrow) WizEntry{};
    if (!e) return nullptr;
    const char* items[3] = {};
    size_t lens[3] = {};
    int n = SplitEntry(value, items, lens);
    if (n > 0) CopyCut(e->name, sizeof e->name, items[0], lens[0]);
    char num[WIZ_LINE_MAX];
    if (n > 1) {
        CopyCut(num, sizeof num, items[1], lens[1]);
        // Read with strtol and no range test; wiz_EntryValueCheck is the separate test of these
        // items.
        e->time = (int32_t)strtol(num, nullptr, 10);
    }
    if (n > 2) {
        CopyCut(num, sizeof num, items[2], lens[2]);
        e->number = (int32_t)strtol(num, nullptr, 10);
    }
    // Pushed at the head, so the list runs from the newest entry to the oldest.
    e->next = wiz_EntryList;
    wiz_EntryList = e;
    return e;
}

int32_t wiz_EntryCount(uint32_t mask) {
    int32_t n = 0;
    for (WizEntry* e = wiz_EntryList; e; e = e->next)
        if (e->flags & mask) n++;
    return n;
}

void wiz_EntryFreeAll(void) {
    // Leaves wiz_EntryList null.
    while (wiz_EntryList) {
        WizEntry* next = wiz_EntryList->next;
        delete wiz_EntryList;
        wiz_EntryList = next;
    }
}
