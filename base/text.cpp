// The program's own text formatter and the shared string routines.
#include "base/text.h"
#include "base/life.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Operands of the formatter, reset before every conversion. Kept in one
// module record like the other hand-written modules; main thread only.
struct TextFormatRecord {
    // Minimum digit count for the number being converted; 0 means no padding. text_FormatV caps it
    // at kMaxField while parsing.
    int width;
    int precision;
    // Fill that text_NumberToDigits uses to reach the minimum digit count. It is set to '0' by a
    // leading zero in the width and by %p.
    char pad;
    // Sign characters written before the digits. A ' ' in the chosen one means no sign is written,
    // so positives stay unsigned unless '+' in the format sets plusChar.
    char plusChar;
    char minusChar;
    // Set by '.' in a conversion; after it, width digits go to precision instead.
    int precisionSeen;
    int negative;
    int isLong;
    // Only 16 selects hexadecimal; any other value converts in base 10.
    uint32_t radix;
    char scratch[40]; // up to 32 digits, a sign and the terminator
};

TextFormatRecord text_Fmt = {0, 0, ' ', ' ', '-', 0, 0, 0, 10, {}};
LIFE_OBJECT(LIFE_PROCESS, text_Fmt)

const char text_DigitChars[] = "0123456789ABCDEF";

// The minimum digit count has to stay below the 32-character scratch area.
const int kMaxDigits = 31;
// Width and precision are one or two digits; anything longer is capped so
// that a stray run of digits cannot overflow the counters.
const int kMaxField = 255;

// Restores the initializer's defaults. Every conversion starts from them, so no flag from one
// conversion carries into the next.
void fmt_Reset() {
    text_Fmt.width = 0;
    text_Fmt.precision = 0;
    text_Fmt.pad = ' ';
    text_Fmt.plusChar = ' ';
    text_Fmt.minusChar = '-';
    text_Fmt.precisionSeen = 0;
    text_Fmt.negative = 0;
    text_Fmt.isLong = 0;
    text_Fmt.radix = 10;
}

// Bounded output: everything past size - 1 bytes is dropped.
struct FmtOut {
    char* p;
    size_t size;
    // Counts every byte offered, dropped ones included, so callers place the terminator at the
    // smaller of len and size - 1.
    size_t len;
    void put(char c) {
        // One byte stays free for the terminator: with size 8, at most 7 characters are stored.
        if (len + 1 < size) p[len] = c;
        len++;
    }
    void puts(const char* s) {
        while (*s) put(*s++);
    }
};

// Writes the sign and the integer part, padded to the width with at least one digit, then the '.'.
// The pad and sign characters come from the record, so callers set them before calling.
void fmt_FloatLike(FmtOut& out, int negative, uint32_t intPart) {
    text_Fmt.negative = negative;
    out.puts(text_NumberToDigits(intPart, text_Fmt.width ? text_Fmt.width : 1));
    out.put('.');
}

// Formats a 16.16 fixed-point value. Example: 0x00018000 with precision 2 has integer part 1 and
// fraction 0x8000 x 100 >> 16 = 50, giving "1.50". Fraction digits are truncated, not rounded, and
// at most 4 are written.
void fmt_Fixed(FmtOut& out, int32_t value) {
    int negative = value < 0;
    // The magnitude is taken in unsigned arithmetic, so INT32_MIN becomes 0x80000000 instead of
    // overflowing.
    uint32_t a = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    fmt_FloatLike(out, negative, a >> 16);
    int prec = text_Fmt.precisionSeen ? text_Fmt.precision : 2;
    if (prec > 4) prec = 4;
    if (prec <= 0) return;
    uint32_t f = a & 0xFFFFu;
    // There are at most four multiplications, and 0xFFFF x 10000 still fits in 32 bits.
    for (int i = 0; i < prec; i++) f *= 10;
    f >>= 16;
    // The fraction is written unsigned and zero-filled, so a fraction of 5 hundredths keeps its
    // leading zero as "05".
    text_Fmt.negative = 0;
    text_Fmt.plusChar = ' ';
    text_Fmt.pad = '0';
    text_Fmt.radix = 10;
    out.puts(text_NumberToDigits(f, prec));
}

// Writes a double. Each fraction digit is taken in turn by multiplying the remainder by 10, so
// digits are truncated; the default precision is 2. NaN prints as 0.
void fmt_Float(FmtOut& out, double value) {
    int negative = value < 0;
    double a = negative ? -value : value;
    if (!(a == a)) a = 0; // NaN
    uint32_t ip;
    double frac;
    // Magnitudes at or above the 32-bit limit print as 4294967295, with zero fraction digits.
    if (a >= 4294967295.0) {
        ip = 0xFFFFFFFFu;
        frac = 0;
    } else {
        ip = static_cast<uint32_t>(a);
        frac = a - static_cast<double>(ip);
    }
    fmt_FloatLike(out, negative, ip);
    int prec = text_Fmt.precisionSeen ? text_Fmt.precision : 2;
    if (prec > kMaxDigits) prec = kMaxDigits;
    for (int i = 0; i < prec; i++) {
        frac *= 10;
        int d = static_cast<int>(frac);
        // Keeps each digit within 0..9, whatever rounding leaves in frac.
        if (d > 9) d = 9;
        if (d < 0) d = 0;
        frac -= d;
        out.put(static_cast<char>('0' + d));
    }
}

} // namespace

// Builds the digits backwards from the end of the shared scratch buffer and returns a pointer into
// it, so each call overwrites the previous result. Example: 255 with radix 16, minDigits 4 and pad
// '0' gives "00FF". A sign, if any, goes in front of the padding.
const char* text_NumberToDigits(uint32_t value, int minDigits) {
    if (minDigits > kMaxDigits) minDigits = kMaxDigits;
    uint32_t radix = text_Fmt.radix == 16 ? 16 : 10;
    char* p = text_Fmt.scratch + sizeof(text_Fmt.scratch) - 1;
    *p = 0;
    int n = 0;
    do {
        *--p = text_DigitChars[value % radix];
        value /= radix;
        n++;
    } while (value && n < 32);
    while (n < minDigits) {
        *--p = text_Fmt.pad;
        n++;
    }
    char sign = text_Fmt.negative ? text_Fmt.minusChar : text_Fmt.plusChar;
    if (sign != ' ') *--p = sign;
    return p;
}

// Converts the magnitude and lets the record's minusChar mark negatives. Example: -42 with
// minDigits 5 and pad '0' gives "-00042"; the width counts digits only, not the sign.
const char* text_NumberToDigitsSigned(int32_t value, int minDigits) {
    uint32_t u = static_cast<uint32_t>(value);
    if (value < 0) {
        // Unsigned negation also covers INT32_MIN.
        u = 0u - u;
        text_Fmt.negative = 1;
    }
    const char* digits = text_NumberToDigits(u, minDigits);
    // The sign belongs to this number only.
    text_Fmt.negative = 0;
    return digits;
}

// Formats one fixed-point value with the given width and precision (fmt_Fixed caps it at 4
// fraction digits). Returns the length stored, at most size - 1.
int text_FormatFixedPoint(int32_t value, int width, int precision, char* output, size_t size) {
    if (!output || size == 0) return 0;
    fmt_Reset();
    text_Fmt.width = width < 0 ? 0 : (width > kMaxField ? kMaxField : width);
    text_Fmt.precision = precision < 0 ? 0 : precision;
    text_Fmt.precisionSeen = 1;
    FmtOut out{output, size, 0};
    fmt_Fixed(out, value);
    size_t end = out.len < size ? out.len : size - 1;
    output[end] = 0;
    return static_cast<int>(end);
}

// Writes the format into output, expanding backslash escapes and % conversions, and returns the
// length stored (at most size - 1). Output past the buffer is counted but dropped, so a long
// result is cut rather than failing.
int text_FormatV(const char* format, char* output, size_t size, va_list args) {
    if (!output || size == 0) return 0;
    FmtOut out{output, size, 0};
    const char* f = format ? format : "";
    while (*f) {
        char c = *f++;
        // Escapes are read from the format's own characters: a backslash followed by a letter.
        if (c == '\\') {
            char e = *f;
            if (!e) break; // a lone backslash at the end writes nothing
            f++;
            switch (e) {
            // \n becomes the two bytes 13 and 10.
            case 'n': out.put(13); out.put(10); break;
            case 't': out.put(8); break;
            case 'r': out.put(13); break;
            case '\\': out.put('\\'); break;
            default: break; // dropped with its backslash
            }
            continue;
        }
        if (c != '%') {
            out.put(c);
            continue;
        }
        // %% writes one '%' and takes no argument.
        if (*f == '%') {
            out.put('%');
            f++;
            continue;
        }
        // Flags are read in any order up to the first other character, which becomes the
        // conversion letter.
        fmt_Reset();
        int widthDigits = 0;
        char conv = 0;
        while (*f) {
            char k = *f++;
            if (k >= '0' && k <= '9') {
                if (text_Fmt.precisionSeen) {
                    text_Fmt.precision = text_Fmt.precision * 10 + (k - '0');
                    if (text_Fmt.precision > kMaxField) text_Fmt.precision = kMaxField;
                } else {
                    // A zero is the pad flag only as the first width digit: "%05d" pads with
                    // zeros, while "%50d" pads with spaces.
                    if (widthDigits == 0 && k == '0') text_Fmt.pad = '0';
                    widthDigits++;
                    text_Fmt.width = text_Fmt.width * 10 + (k - '0');
                    if (text_Fmt.width > kMaxField) text_Fmt.width = kMaxField;
                }
            } else if (k == '.') {
                text_Fmt.precisionSeen = 1;
            } else if (k == '+') {
                text_Fmt.plusChar = '+';
            } else if (k == 'l') {
                text_Fmt.isLong = 1;
            } else {
                conv = k;
                break;
            }
        }
        if (!conv) break; // the format ended inside a conversion
        switch (conv) {
        case 'd': {
            int32_t v = va_arg(args, int32_t);
            // The width is a minimum digit count: "%4d" with 7 gives "   7".
            out.puts(text_NumberToDigitsSigned(v, text_Fmt.width));
            break;
        }
        case 'x':
        case 'X': {
            uint32_t v = va_arg(args, uint32_t);
            text_Fmt.radix = 16;
            out.puts(text_NumberToDigits(v, text_Fmt.width));
            break;
        }
        case 'p': {
            int32_t v = va_arg(args, int32_t);
            text_Fmt.radix = 16;
            text_Fmt.pad = '0';
            // Both sign characters are '0', so the result always starts with one extra '0' and a
            // negative value is written as its magnitude. Without a width, 8 hex digits are used.
            text_Fmt.plusChar = '0';
            text_Fmt.minusChar = '0';
            out.puts(text_NumberToDigitsSigned(v, text_Fmt.width ? text_Fmt.width : 8));
            break;
        }
        case 'c': {
            int v = va_arg(args, int);
            out.put(static_cast<char>(v & 0xFF));
            break;
        }
        case 's': {
            // A null string prints as empty. With a width, the text is cut or right-padded with
            // spaces to exactly that many characters.
            const char* s = va_arg(args, const char*);
            if (!s) s = "";
            if (text_Fmt.width > 0) {
                int i = 0;
                for (; i < text_Fmt.width && s[i]; i++) out.put(s[i]);
                for (; i < text_Fmt.width; i++) out.put(' ');
            } else {
                out.puts(s);
            }
            break;
        }
        case 'f':
            // %fp takes an int32_t 16.16 fixed-point value; plain %f takes a double.
            if (*f == 'p') {
                f++;
                int32_t v = va_arg(args, int32_t);
                fmt_Fixed(out, v);
            } else {
                double v = va_arg(args, double);
                fmt_Float(out, v);
            }
            break;
        default:
            // Unknown letters take no argument and are written as text.
            out.put(conv);
            break;
        }
    }
    size_t end = out.len < size ? out.len : size - 1;
    output[end] = 0;
    return static_cast<int>(end);
}

int text_Format(const char* format, char* output, size_t size, ...) {
    va_list args;
    va_start(args, size);
    int n = text_FormatV(format, output, size, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------------------
// String routines of the compiled modules.

namespace {
inline char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

// Copies the line at text into destination without its line end and points next at the following
// line. An empty line gives 0. Only the end of the text gives -1, with next left at text, so loops
// such as MapParse stop there.
int text_LineNext(const char* text, const char** next, char* destination, int size) {
    if (!text || !next || !destination || size <= 0) return -1;
    if (!*text) {
        *next = text;
        return -1;
    }
    // The line's end, then one bounded copy: a line too long for the
    // destination is cut, and the rest of it is skipped so that it does not
    // come back as a line of its own.
    const char* p = text + strcspn(text, "\r\n");
    int length = (int)std::min<size_t>((size_t)(p - text), (size_t)(size - 1));
    memcpy(destination, text, (size_t)length);
    int copied = length;
    destination[copied] = 0;
    int result = copied;
    // A lone '\r', a lone '\n' or a "\r\n" pair each end exactly one line.
    if (*p == '\r') {
        p++;
        if (*p == '\n') {
            p++;
            result++;
        }
    } else if (*p == '\n') {
        p++;
    }
    *next = p;
    return result;
}

// Splits on spaces only. rest points at the space after the word, which the next call skips. A
// word too long for destination is cut, but rest still moves past all of it. Returns -1 with an
// empty destination when only spaces remain.
int text_TokenNext(const char* text, const char** rest, char* destination, int size) {
    if (!text || !rest || !destination || size <= 0) return -1;
    const char* p = text;
    while (*p == ' ') p++;
    if (!*p) {
        *rest = p;
        destination[0] = 0;
        return -1;
    }
    int copied = 0;
    for (; *p && *p != ' '; p++)
        if (copied < size - 1) destination[copied++] = *p;
    destination[copied] = 0;
    *rest = p;
    return copied;
}

// Copies up to maxWords words, each with its terminator, into wordBuffer and points words at them.
// Double quotes group blanks into a word and are removed: say "hello world" x gives three words.
// Returns the word count; the rest of the line is dropped once the words or the buffer run out.
int text_SplitWords(const char* line, char* wordBuffer, size_t bufferSize, char** words, int maxWords) {
    if (!line || !wordBuffer || !words || bufferSize == 0 || maxWords <= 0) return 0;
    size_t used = 0;
    int count = 0;
    const char* p = line;
    while (*p) {
        while (*p && isWhite(*p)) p++;
        if (!*p) break;
        // A word needs at least its terminator in the buffer.
        if (count >= maxWords || used >= bufferSize) break;
        char* w = wordBuffer + used;
        bool quoted = false;
        while (*p && (quoted || !isWhite(*p))) {
            if (*p == '"') {
                quoted = !quoted;
                p++;
                continue;
            }
            // The run up to the next quote (or, outside quotes, blank) is
            // copied at once, as far as the buffer has room.
            size_t run = quoted ? strcspn(p, "\"") : strcspn(p, "\" \t\n\r\v\f");
            // One byte is always left for the word's terminator, so a long word is cut instead of
            // overflowing.
            size_t room = bufferSize - 1 - used;
            size_t take = run < room ? run : room;
            memcpy(wordBuffer + used, p, take);
            used += take;
            p += run;
        }
        wordBuffer[used++] = 0;
        words[count++] = w;
    }
    return count;
}

int text_EqualExact(const char* a, const char* b) {
    if (!a || !b) return 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

// Compares ASCII letters only. A null argument gives 0, even when both are null.
int text_EqualNoCase(const char* a, const char* b) {
    if (!a || !b) return 0;
    while (*a && *b) {
        if (up(*a) != up(*b)) return 0;
        a++;
        b++;
    }
    return *a == *b ? 1 : 0;
}

// An empty prefix matches every text; a null text or prefix gives 0.
int text_StartsWithNoCase(const char* text, const char* prefix) {
    if (!text || !prefix) return 0;
    while (*prefix) {
        if (!*text || up(*text) != up(*prefix)) return 0;
        text++;
        prefix++;
    }
    return 1;
}

void text_ToUpper(char* s) {
    if (!s) return;
    for (; *s; s++) *s = up(*s);
}

void text_ToLower(char* s) {
    if (!s) return;
    for (; *s; s++) *s = low(*s);
}

// Returns the last match, overlapping ones included: "aa" in "aaa" is found at offset 1. An empty
// pattern gives null.
const char* text_FindLast(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return nullptr;
    const char* last = nullptr;
    const char* p = text;
    while ((p = std::strstr(p, pattern)) != nullptr) {
        last = p;
        p++;
    }
    return last;
}

char* text_FindLast(char* text, const char* pattern) {
    return const_cast<char*>(text_FindLast(static_cast<const char*>(text), pattern));
}

// Cuts at the last '.' anywhere in the string, the directory part included.
void text_StripExtension(char* path) {
    if (!path) return;
    char* dot = std::strrchr(path, '.');
    if (dot) *dot = 0;
}

// Cuts at the last backslash and keeps the directory; a path without one becomes empty.
void text_StripFileName(char* path) {
    if (!path) return;
    char* bs = std::strrchr(path, '\\');
    if (bs)
        *bs = 0;
    else
        *path = 0;
}

// Removes leading spaces only, not tabs, by moving the rest to the front with its terminator.
void text_SkipBlanks(char* s) {
    if (!s) return;
    size_t n = 0;
    while (s[n] == ' ') n++;
    if (n) std::memmove(s, s + n, std::strlen(s + n) + 1);
}

// A string shorter than two characters is left as it is.
void text_TrimTrailingBlanks(char* s) {
    if (!s) return;
    size_t len = std::strlen(s);
    if (len < 2) return;
    while (len > 0 && s[len - 1] == ' ') s[--len] = 0;
}

// Reads hex digits up to the first other character, so a sign or a leading blank gives 0. Only the
// low 32 bits are kept: "123456789" gives 0x23456789, and "FFFFFFFF" gives -1.
int32_t text_HexToInt(const char* text) {
    if (!text) return 0;
    uint32_t v = 0;
    for (; *text; text++) {
        char c = *text;
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else
            break;
        v = (v << 4) | d;
    }
    return static_cast<int32_t>(v);
}

// Reads at most length characters: blanks, an optional sign, then digits up to any other
// character. Out-of-range values saturate: "-9999999999" gives INT32_MIN, and "9999999999" gives
// INT32_MAX.
int32_t text_ToInt32(const char* text, size_t length) {
    if (!text) return 0;
    const char* p = text;
    const char* end = text + length;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) p++;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    // Kept one past the 32-bit range at most, so that more digits cannot
    // overflow the accumulator.
    const int64_t limit = neg ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > limit) v = limit;
    }
    // v reaches 2147483648 only when neg is set, so the negation lands exactly on INT32_MIN.
    return static_cast<int32_t>(neg ? -v : v);
}

int32_t text_ToInt32(const char* text) { return text ? text_ToInt32(text, strlen(text)) : 0; }

// Copies at most size - 1 characters and always terminates; a null source gives an empty string.
void text_CopyBounded(char* destination, const char* source, int size) {
    if (!destination || size <= 0) return;
    if (!source) source = "";
    int i = 0;
    for (; i < size - 1 && source[i]; i++) destination[i] = source[i];
    destination[i] = 0;
}

// ---------------------------------------------------------------------------
// String routines of the hand-written modules.

int text_StrEqual(const char* a, const char* b) { return text_EqualExact(a, b); }

int text_EqualNoCaseAscii(const char* a, const char* b) { return text_EqualNoCase(a, b); }

void text_StrUpper(char* s) { text_ToUpper(s); }
void text_UpperZ(char* s) { text_ToUpper(s); }
void text_StrLower(char* s) { text_ToLower(s); }

char* text_StrCopy(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    if (!source) source = "";
    size_t i = 0;
    for (; i + 1 < size && source[i]; i++) destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

char* text_CopyZ(char* destination, const char* source, size_t size) {
    return text_StrCopy(destination, source, size);
}

// Appends source after the existing text, cut to fit size with the terminator. The length scan
// stops at size, so it never reads past the buffer.
char* text_StrCat(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    size_t len = 0;
    while (len < size && destination[len]) len++;
    if (len >= size) {
        // Not terminated within its buffer: terminate it, append nothing.
        destination[size - 1] = 0;
        return destination;
    }
    text_StrCopy(destination + len, source, size - len);
    return destination;
}

char* text_CatZ(char* destination, const char* source, size_t size) {
    return text_StrCat(destination, source, size);
}

int text_StrLen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Copies name, cuts it after its first '.' (keeping the dot) and appends extension: "a.b.c" with
// "x" gives "a.x". A name without a dot gets "." added first. The result is cut to size.
char* text_ReplaceExtension(char* destination, size_t size, const char* name, const char* extension) {
    if (!destination || size == 0) return destination;
    text_StrCopy(destination, name, size);
    char* dot = std::strchr(destination, '.');
    if (dot) {
        dot[1] = 0;
    } else {
        text_StrCat(destination, ".", size);
    }
    text_StrCat(destination, extension ? extension : "", size);
    return destination;
}
