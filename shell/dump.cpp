// Crash handling and the diagnostic dumps.
//
// The context dump is written from inside a fatal-signal handler: it formats
// with its own small formatter into a static buffer, writes with the crash
// file calls of the platform, reads foreign memory only through
// plat_MemoryRead, and looks symbols up in the copy of the map made before
// the dispatch loop started. Only the box that reports the dump, and the
// steps that put the display back and save the settings afterwards, use the
// ordinary services.
#include "base/app.h"
#include "shell/dump.h"

#include <cstdarg>
#include <cstring>

#include "platform/le.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/dtext.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/vid.h"
#include "net/msgtrace.h"
#include "net/server.h"
#include "net/net_state.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/window.h"
#include "base/appstr.h"
#include "input/cursor.h"
#include "base/fatal.h"
#include "shell/mainloop.h"
#include "base/runner.h"
#include "shell/startup.h"
#include "base/symmap.h"
#include "shell/wndproc.h"
#include "shell/shell_state.h"

// The context dump copies a send buffer of capacity SERVER_SEND_BUFFER_SIZE into the packet copy.
// Equal sizes let a full buffer be copied whole rather than cut.
static_assert(APP_DUMP_PACKET_COPY == SERVER_SEND_BUFFER_SIZE, "the packet copy holds a server send buffer");

namespace {

// ---- Output -------------------------------------------------------------------

// Formatted output into a buffer: a bounded string, or a file handle the
// buffer is written to whenever it fills.
struct Sink {
    char* buf;
    size_t cap;
    // Counts the characters held in buf. In file mode it goes back to 0 at each flush.
    size_t len;
    int fd;  // -1: a string of cap - 1 characters at most
};

// In string mode nothing is written and len is kept, so the text stays in buf for Terminate.
void Flush(Sink& s) {
    if (s.fd >= 0 && s.len) plat_CrashFileWrite(s.fd, s.buf, s.len);
    if (s.fd >= 0) s.len = 0;
}

void Put(Sink& s, char c) {
    // One byte is always kept free. A string sink keeps it for the terminator and drops any
    // further characters, so with cap 8 at most 7 characters are kept. A file sink instead writes
    // out its buffer and starts again.
    if (s.len + 1 >= s.cap) {
        if (s.fd < 0) return;
        Flush(s);
    }
    s.buf[s.len++] = c;
}

void PutN(Sink& s, const char* text, size_t n) {
    for (size_t i = 0; i < n; i++) Put(s, text[i]);
}

// In string mode len never reaches cap, so the terminator lands right after the last kept
// character. A zero-capacity sink is left alone.
void Terminate(Sink& s) {
    if (s.fd < 0 && s.cap) s.buf[s.len < s.cap ? s.len : s.cap - 1] = 0;
}

// A zero or negative count writes nothing, so callers can pass width minus length without checking
// it first.
void Pad(Sink& s, char c, long n) {
    for (; n > 0; n--) Put(s, c);
}

// printf's flags '-' and '0', width, precision, the l and z lengths and the
// conversions d, i, u, x, X, c, s and %; no locale, no allocation.
void VFormat(Sink& s, const char* f, va_list ap) {
    while (*f) {
        if (*f != '%') {
            Put(s, *f++);
            continue;
        }
        f++;
        bool left = false, zero = false;
        // The flags ' ', '+' and '#' are read and then ignored; only '-' and '0' change the
        // output.
        for (;; f++) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else if (*f != ' ' && *f != '+' && *f != '#')
                break;
        }
        long width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        // A value of -1 means no precision was given; "%.s" gives a precision of 0.
        long prec = -1;
        if (*f == '.') {
            f++;
            prec = 0;
            while (*f >= '0' && *f <= '9') prec = prec * 10 + (*f++ - '0');
        }
        int lng = 0;
        // One 'l' reads a long, and two or more read a long long. A 'z' is also read as a long
        // long.
        while (*f == 'l') {
            lng++;
            f++;
        }
        if (*f == 'z') {
            lng = 2;
            f++;
        }
        const char conv = *f;
        // A format that ends in a lone '%' stops the output there.
        if (!conv) break;
        f++;
        if (conv == '%') {
            Put(s, '%');
            continue;
        }
        if (conv == 's' || conv == 'c') {
            char one = 0;
            const char* text;
            size_t n;
            if (conv == 'c') {
                one = (char)va_arg(ap, int);
                text = &one;
                n = 1;
            } else {
                text = va_arg(ap, const char*);
                // A null string is printed as "(null)" instead of being read.
                if (!text) text = "(null)";
                n = 0;
                while (text[n] && (prec < 0 || (long)n < prec)) n++;
            }
            // Text is always padded with spaces, even with the '0' flag: "%-5s" of "ab" gives "ab
            // ".
            if (!left) Pad(s, ' ', width - (long)n);
            PutN(s, text, n);
            if (left) Pad(s, ' ', width - (long)n);
            continue;
        }
        unsigned long long u;
        bool neg = false;
        if (conv == 'd' || conv == 'i') {
            long long v = lng == 0 ? va_arg(ap, int) : lng == 1 ? va_arg(ap, long) : va_arg(ap, long long);
            neg = v < 0;
            // The magnitude is taken in unsigned arithmetic, so the most negative value is also
            // printed correctly.
            u = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
        } else if (conv == 'u' || conv == 'x' || conv == 'X') {
            u = lng == 0 ? va_arg(ap, unsigned) : lng == 1 ? va_arg(ap, unsigned long) : va_arg(ap, unsigned long long);
        } else {
            // Unknown conversion: shown as it stands.
            Put(s, '%');
            Put(s, conv);
            continue;
        }
        const unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
        const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char digits[24];
        int nd = 0;
        // Digits are built lowest first and emitted in reverse below. A 64-bit value needs at most
        // 20 decimal digits, which fits the 24-byte array.
        while (u) {
            digits[nd++] = digitSet[u % base];
            u /= base;
        }
        // Zero prints as "0", except with an explicit precision of 0, where it prints nothing, as
        // in printf.
        if (nd == 0 && prec != 0) digits[nd++] = '0';
        // body counts the digits after precision padding, plus the sign. For "%2.2ld" of 5, body
        // is 2, so no spaces are added and one leading zero gives "05".
        const long body = (prec > nd ? prec : nd) + (neg ? 1 : 0);
        // As in printf, the '0' flag is ignored when a precision is given. Otherwise the zeros go
        // after the sign: "%05d" of -42 gives "-0042".
        if (!left && !(zero && prec < 0)) Pad(s, ' ', width - body);
        if (neg) Put(s, '-');
        if (!left && zero && prec < 0) Pad(s, '0', width - body);
        Pad(s, '0', prec - nd);
        while (nd) Put(s, digits[--nd]);
        if (left) Pad(s, ' ', width - body);
    }
}

__attribute__((format(printf, 2, 3))) void Format(Sink& s, const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    VFormat(s, f, ap);
    va_end(ap);
}

// Writes into a fixed string that is always terminated. A null or zero-sized output is left
// untouched.
__attribute__((format(printf, 3, 4))) void FormatTo(char* out, size_t size, const char* f, ...) {
    if (!out || !size) return;
    Sink s{out, size, 0, -1};
    va_list ap;
    va_start(ap, f);
    VFormat(s, f, ap);
    va_end(ap);
    Terminate(s);
}

// ---- Header -------------------------------------------------------------------

// Calendar date of a day count since 1970-01-01.
void CivilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day) {
    // The count is shifted so that each year starts on the first of March, which puts the leap day
    // at the year's end. Eras are 400-year cycles of 146097 days. Traced for day 0: era 4,
    // day-of-era 135080, year-of-era 369, day-of-year 306, mp 10, which gives 1 January 1970.
    z += 719468;
    // This is floor division, so a negative shifted count falls into the era below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March. Values 0 to 9 map to March to December; 10 and 11 map to
    // January and February, which belong to the next calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = (int64_t)yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

void WriteHeaderLines(Sink& s) {
    Format(s, "Executable  : %s\n", app_Process.app_Record.exeName);
    Format(s, "Version     : %s\n", app_Process.app_Record.versionString);
    Format(s, "Title       : %s\n", app_Process.app_Title);
    // The remainder is moved into the range 0..86399, so a clock value before 1970 still gives a
    // valid day and hour.
    const int64_t now = plat_CrashClock();
    int64_t days = now / 86400, secs = now % 86400;
    if (secs < 0) {
        secs += 86400;
        days--;
    }
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, &year, &month, &day);
    // The date is written as month/day/year. Each time field uses "%2.2ld", which pads it with
    // zeros to two digits.
    Format(s, "Timestamp   : %u/%u/%u %2.2ld:%2.2ld:%2.2ld\n\n", month, day, (unsigned)year, (long)(secs / 3600),
           (long)(secs / 60 % 60), (long)(secs % 60));
}

// ---- Registers and code ---------------------------------------------------------

void WriteRegisters(Sink& s, const PlatCrashContext* ctx) {
    // The register named "EFL" is held back and printed last, followed by a blank line. Without
    // it, a single newline ends the registers.
    int flags = -1;
    // At most 24 registers and 6 segment registers are listed, whatever counts the context
    // reports.
    for (int i = 0; i < ctx->regCount && i < 24; i++) {
        const char* name = ctx->regNames[i] ? ctx->regNames[i] : "?";
        if (strcmp(name, "EFL") == 0) {
            flags = i;
            continue;
        }
        Format(s, "%s: 0x%8.8lx (%ld)\n", name, (unsigned long)ctx->regs[i], (long)ctx->regs[i]);
    }
    if (flags >= 0)
        Format(s, "EFlags: 0x%8.8lx (%ld)\n\n", (unsigned long)ctx->regs[flags], (long)ctx->regs[flags]);
    else
        Format(s, "\n");
    for (int i = 0; i < ctx->segCount && i < 6; i++)
        Format(s, "%s: 0x%8.8lx (%ld)\n", ctx->segNames[i] ? ctx->segNames[i] : "?", (unsigned long)ctx->segs[i],
               (long)ctx->segs[i]);
}

void WriteCodeLine(Sink& s, const char* label, uintptr_t from) {
    Format(s, "%s", label);
    uint8_t bytes[16];
    // All 16 bytes are read in one call. If any of them cannot be read, the line shows only the
    // error marker.
    if (plat_MemoryRead(from, bytes, sizeof bytes) != 0) {
        Format(s, "<IP ERROR>");
        return;
    }
    // "%2x" pads with a space, not a zero, so the byte 5 prints as " 5 ".
    for (uint8_t b : bytes) Format(s, "%2x ", b);
}

void WriteCode(Sink& s, uintptr_t pc) {
    // The first line covers the 16 bytes ending just before the program counter; the second covers
    // the 16 starting at it.
    WriteCodeLine(s, "Code bytes before EIP:", pc - 16);
    Format(s, "\n");
    WriteCodeLine(s, "Code bytes at EIP:    ", pc);
    Format(s, "\n\n");
}

// ---- Stack ------------------------------------------------------------------------

// Reads up to count words from sp; returns how many could be read.
int ReadStack(uintptr_t sp, int count) {
    // The count is clamped to the dump's stack array, and a zero or negative request reads
    // nothing.
    if (count > APP_DUMP_STACK_WORDS_MAX) count = APP_DUMP_STACK_WORDS_MAX;
    if (count <= 0) return 0;
    // One read of the whole range is tried first. Only when it fails are the words read one at a
    // time, stopping at the first that cannot be read.
    if (plat_MemoryRead(sp, shell_Process.dump.stack, (size_t)count * sizeof(uintptr_t)) == 0) return count;
    // The stack ends within the range: take the words up to its end.
    int n = 0;
    while (n < count && plat_MemoryRead(sp + (uintptr_t)n * sizeof(uintptr_t), &shell_Process.dump.stack[n], sizeof(uintptr_t)) == 0)
        n++;
    return n;
}

void WriteStack(Sink& s, uintptr_t sp, int wanted) {
    const int n = ReadStack(sp, wanted);
    Format(s, "Stack:");
    for (int i = 0; i < n; i++) {
        // The raw words are shown eight to a line before the symbol pass lists them again.
        if (i % 8 == 0) Format(s, "\n");
        Format(s, "%08lx ", (unsigned long)shell_Process.dump.stack[i]);
    }
    Format(s, "\n\n");

    if (!app_SymbolsLoaded()) {
        Format(s, "Stack: Unable to load \"%s\".\n", app_SymbolsPath());
        return;
    }
    Format(s, "Stack:\n");
    for (int i = 0; i < n; i++) {
        const uintptr_t word = shell_Process.dump.stack[i];
        uintptr_t start;
        const char* name;
        const char* object;
        // A word is named only when a symbol starts less than 0x4000 bytes before it. Words
        // farther away are taken as data and shown bare.
        if (app_SymbolFind(word, &start, &name, &object) == 0 && word - start < 0x4000) {
            const uintptr_t d = word - start;
            Format(s, "$%8.8lx : $%8.8lx %s (%s) (%ld bytes [$%lx])\n", (unsigned long)word, (unsigned long)start, name,
                   object, (long)d, (unsigned long)d);
        } else {
            Format(s, "$%8.8lx :\n", (unsigned long)word);
        }
    }
    // This line appears only when the read stopped short: fewer words than wanted, where the
    // shortfall does not come from the clamp to APP_DUMP_STACK_WORDS_MAX.
    if (n < wanted && n < APP_DUMP_STACK_WORDS_MAX) Format(s, "\nSTACK ERROR\n");
}

// ---- Server -------------------------------------------------------------------------

const char* const kEventNames[] = {
    "EVENT_NULL",         "EVENT_DEBRIS",       "EVENT_AIREXPLODE",  "EVENT_GRNDEXPLODE",    "EVENT_DIALOG",
    "EVENT_CRASH",        "EVENT_BEENHIT",      "EVENT_BEENKILLED",  "EVENT_SMALLEXPLODE",   "EVENT_TEXT",
    "EVENT_BULLET",       "EVENT_SCORES",       "EVENT_NAME",        "EVENT_ECMDROP",        "EVENT_GRNDEXPLODE_SM",
    "EVENT_STATICMODIFY", "EVENT_BOMBEXPLODE",  "EVENT_FLAK",        "EVENT_RADARDIE",       "EVENT_RADARCHANGE",
    "EVENT_CTF_STATS",    "EVENT_LEVEL_RESET",  "EVENT_CTF_OVER",    "EVENT_DM_OVER",        "EVENT_SQUADRON",
    "EVENT_SQUAD_SCORE",  "EVENT_PLAYER_SCORE", "EVENT_SQUADJOIN",   "EVENT_SQUADCLEAR",     "EVENT_PLAYERRESET",
};
// These ids index kEventNames: 0x09 is "EVENT_TEXT", 0x0B is "EVENT_SCORES" and 0x0C is
// "EVENT_NAME". 0x20 lies past the table and is named separately.
constexpr uint16_t kEventScores = 0x0B, kEventText = 0x09, kEventName = 0x0C, kEventDynamicModel = 0x20;
// kMsgEnd marks the end of the records in a send buffer.
constexpr uint16_t kMsgEventData = 6, kMsgEnd = 0xFFFF;

void EventName(uint16_t id, char* out, size_t size) {
    // Any id past the table other than 0x20 prints as its number in angle brackets, so 40 gives
    // "<40>".
    if (id < sizeof kEventNames / sizeof kEventNames[0])
        FormatTo(out, size, "%s", kEventNames[id]);
    else if (id == kEventDynamicModel)
        FormatTo(out, size, "EVENT_DYMANIC_MODEL");
    else
        FormatTo(out, size, "<%ld>", (long)id);
}

// A zero-terminated text field of at most max bytes at pos of the reader.
void TextField(const LeReader& r, size_t pos, size_t max, char* out, size_t size) {
    size_t n = 0;
    // Copying stops at the first zero byte, at max bytes, at the end of the reader's data, or when
    // out is full. out must hold at least one byte.
    while (n + 1 < size && n < max && pos + n < r.size && r.data[pos + n]) {
        out[n] = (char)r.data[pos + n];
        n++;
    }
    out[n] = 0;
}

// The events of one MSG_EVENTDATA record in [pos, end); false when a
// zero length ended the listing.
bool WriteEvents(Sink& s, const LeReader& packet, size_t pos, size_t end) {
    // The reader's size is the record's end, so no field read below goes past the record. The
    // record's type and length come first, the event count follows at pos + 4, and the events
    // start at pos + 6.
    LeReader r(packet.data, end);
    r.seek(pos + 4);
    const uint16_t count = r.u16();
    // An unreadable count ends only this record; the caller goes on with the next.
    if (!r.ok()) return true;
    Format(s, "\tNumber of events = %ld\n", (long)count);
    size_t e = pos + 6;
    char name[64], text[160];
    for (long i = 1; i <= count; i++) {
        r.seek(e);
        const uint16_t id = r.u16();
        // Each event starts with its id and its length. The next event starts length bytes after
        // this one, so the length covers these four bytes too.
        const uint16_t length = r.u16();
        if (!r.ok()) break;
        EventName(id, name, sizeof name);
        Format(s, "\t%3.3ld: %8ld bytes, \"%s\"\n", i, (long)length, name);
        // A zero length would read the same event forever. The listing therefore stops here, and
        // false tells the caller to stop as well.
        if (length == 0) {
            Format(s, "SIZE IS 0!!!\n");
            return false;
        }
        // Each event gets its own reader, ending at the event's end or the record's end, whichever
        // comes first. A field outside either is cut short or fails ok().
        LeReader ev(packet.data, e + length < end ? e + length : end);
        if (id == kEventScores) {
            // The score count is the 32-bit value 8 bytes into the event.
            ev.seek(e + 8);
            const uint32_t n = ev.u32();
            if (ev.ok()) Format(s, "\t\tnum_scores = %ld\n", (long)n);
        } else if (id == kEventText) {
            TextField(ev, e + 10, 128, text, sizeof text);
            Format(s, "\t\ttext = \"%s\"\n", text);
        } else if (id == kEventName) {
            char plane[20];
            // The name event holds the player number at offset 8, the name at 10 (22 bytes) and
            // the plane at 32 (16 bytes). The player type and squad follow as 16-bit values at 48
            // and 50.
            ev.seek(e + 8);
            const uint16_t number = ev.u16();
            TextField(ev, e + 10, 22, text, sizeof text);
            TextField(ev, e + 32, 16, plane, sizeof plane);
            ev.seek(e + 48);
            const uint16_t side = ev.u16();
            const uint16_t squad = ev.u16();
            // The line is written only if every fixed field lay inside the event.
            if (ev.ok())
                Format(s, "\t\tplayer number = %ld, name = \"%s\", plane = \"%s\", squad=%ld, player type=%ld\n",
                       (long)number, text, plane, (long)squad, (long)side);
        }
        e += length;
    }
    return true;
}

// The records of a send buffer. At most capacity bytes are read, also when
// the recorded size is larger (the oversized packet being dumped).
void WriteSendBuffer(Sink& s, const uint8_t* buffer, int32_t size, int32_t capacity) {
    // The address and the recorded size are printed even when the buffer is null or empty.
    Format(s, "Server.send_buffer_ptr = $%8.8lx\n", (unsigned long)(uintptr_t)buffer);
    Format(s, "Server.send_buffer_size = %ld bytes.\n", (long)size);
    if (!buffer || size <= 0 || capacity <= 0) return;
    // Only the smallest of the recorded size, the capacity and the copy array is copied. With a
    // size of 9000 and a capacity of 4096, at most 4096 bytes are taken.
    size_t have = size < capacity ? (size_t)size : (size_t)capacity;
    if (have > sizeof shell_Process.dump.packetCopy) have = sizeof shell_Process.dump.packetCopy;
    // The buffer is read into the packet copy in one call. If that read fails, nothing is written
    // after the two header lines.
    if (plat_MemoryRead((uintptr_t)buffer, shell_Process.dump.packetCopy, have) != 0) return;
    LeReader r(shell_Process.dump.packetCopy, have);
    char name[300];
    size_t pos = 0;
    // The loop runs up to the recorded size, but the reader ends at the copied bytes. A record
    // header beyond them fails ok() and ends the listing.
    for (long number = 1; pos < (size_t)size; number++) {
        r.seek(pos);
        const uint16_t type = r.u16();
        const uint16_t length = r.u16();
        if (!r.ok()) break;
        if (type == kMsgEnd) {
            Format(s, "MSG_END!\n");
            break;
        }
        name[0] = 0;
        net_MsgTypeName(type, name, sizeof name);
        Format(s, "%3.3ld: %8ld bytes, \"%s\"\n", number, (long)length, name);
        // Stopping here keeps pos from standing still on a zero length.
        if (length == 0) {
            Format(s, "SIZE IS 0!!!\n");
            break;
        }
        // The event record's end is clamped to the copied bytes. A false return means a
        // zero-length event stopped its listing, so the records stop too.
        if (type == kMsgEventData && !WriteEvents(s, r, pos, pos + length < have ? pos + length : have)) break;
        pos += length;
    }
}

// What the dump reads of the live server and client is copied first
// through plat_MemoryRead, so that a damaged pointer costs its own line
// only. Kept here rather than on the stack: the handler may run on a small
// one.
PlayerSlot g_slotCopy;
NetQueuedMessage g_eventCopy;
PlayerTableEntry g_entryCopy;
// Printed in place of any record whose copy through plat_MemoryRead failed.
const char* const kPageFault = "<page fault error!>\n";

// A text of at most max characters at address, or its damage, terminated.
void CopyText(const void* address, size_t max, char* out, size_t size) {
    out[0] = 0;
    if (!address) return;
    // Reading one byte at a time lets an unreadable address cut the text short instead of
    // faulting. Reading stops at a zero byte, at max characters, or when out is full.
    size_t n = 0;
    char c = 0;
    while (n + 1 < size && n < max && plat_MemoryRead((uintptr_t)address + n, &c, 1) == 0 && c) out[n++] = c;
    out[n] = 0;
}

// A text field of a copied record, terminated.
void FieldText(const char* field, size_t width, char* out, size_t size) {
    // The field need not be terminated. At most width bytes are taken, and no more than size - 1;
    // size must be at least 1.
    const size_t n = strnlen(field, width < size - 1 ? width : size - 1);
    memcpy(out, field, n);
    out[n] = 0;
}

void WriteServerEvents(Sink& s) {
    // The slot pointed to by ServerPlayerPtr is copied before any of its fields are read. A null
    // pointer gives only the address line.
    PlayerSlot* const player = net_Process.server.ServerPlayerPtr;
    Format(s, "ServerPlayerPtr = $%8.8lx\n", (unsigned long)(uintptr_t)player);
    if (!player) return;
    if (plat_MemoryRead((uintptr_t)player, &g_slotCopy, sizeof g_slotCopy) != 0) {
        Format(s, "%s", kPageFault);
        return;
    }
    const ListNode* node = g_slotCopy.pendingEvents;
    Format(s, "player->event_list ($%8.8lx):\n", (unsigned long)(uintptr_t)node);
    char name[64];
    // A list longer than the slot's pool can hold runs in a circle.
    for (long n = 1; node && n <= (long)SERVER_SLOT_EVENTS; n++) {
        // Each node is copied as a whole queued message before its fields are used. A bad link
        // therefore costs one error line and ends the walk.
        if (plat_MemoryRead((uintptr_t)node, &g_eventCopy, sizeof g_eventCopy) != 0) {
            Format(s, "%s", kPageFault);
            break;
        }
        // No more bytes are read than the record array holds, whatever length the copy claims.
        const size_t held = g_eventCopy.length < sizeof g_eventCopy.record ? g_eventCopy.length
                                                                            : sizeof g_eventCopy.record;
        LeReader r(g_eventCopy.record, held);
        const uint16_t id = r.u16();
        const uint16_t length = r.u16();
        EventName(id, name, sizeof name);
        Format(s, "%3.3ld: %8ld bytes, \"%s\"\n", n, (long)length, name);
        if (id == kEventScores) {
            r.seek(8);
            const uint32_t scores = r.u32();
            if (r.ok()) Format(s, "\tnum_scores = %ld\n", (long)scores);
        }
        // The walk follows the link in the copy just read.
        node = g_eventCopy.link.next;
    }
}

void WritePlayers(Sink& s) {
    // Each of the SERVER_PLAYERS slots in this array is copied before it is read.
    PlayerSlot* const slots = net_Flight.server.Server.player;
    char name[40], aircraft[40];
    if (!slots) {
        Format(s, "Player Information (SERVER) : Server.player = NULL\n");
    } else {
        Format(s, "Player Information (SERVER)\n");
        for (long i = 0; i < SERVER_PLAYERS; i++) {
            Format(s, "%3.3ld: ", i);
            if (plat_MemoryRead((uintptr_t)&slots[i], &g_slotCopy, sizeof g_slotCopy) != 0) {
                Format(s, "%s", kPageFault);
                continue;
            }
            const PlayerSlot& p = g_slotCopy;
            // A slot that is not in use gets only "EMPTY!".
            if (!p.inUse) {
                Format(s, "EMPTY!\n");
                continue;
            }
            // The name is read through CopyText, bounded by the width of the client entry's name.
            // A damaged name therefore shortens the line instead of stopping it.
            CopyText(p.name, sizeof g_entryCopy.name, name, sizeof name);
            Format(s, "id=%ld, s=%ld, type=%ld, %s \"%s\", ", (long)p.playerId, (long)p.score, (long)p.side,
                   p.remote ? "remote" : "local", name);
            FieldText(p.block.name, sizeof p.block.name, aircraft, sizeof aircraft);
            // The aircraft text comes from the slot's own block, and it is shown only when the
            // aircraft pointer is not null.
            if (p.aircraft)
                Format(s, "dcb=$%8.8lx \"%s\"\n", (unsigned long)(uintptr_t)p.aircraft, aircraft);
            else
                Format(s, "dcb=NULL!\n");
        }
    }
    // The client's player names, as its events wrote them: a free entry has
    // the squadron word 0xFFFF (or, before any client ran, no name).
    Format(s, "Player Information (CLIENT)\n");
    // A null table gives an "EMPTY!" line for every player number.
    const PlayerTableEntry* const names = net_Process.client_event.Client_PlayerDisplayRecords.names;
    for (long i = 0; i < SERVER_PLAYERS; i++) {
        Format(s, "%3.3ld: ", i);
        if (!names) {
            Format(s, "EMPTY!\n");
            continue;
        }
        if (plat_MemoryRead((uintptr_t)&names[i], &g_entryCopy, sizeof g_entryCopy) != 0) {
            Format(s, "%s", kPageFault);
            continue;
        }
        const PlayerTableEntry& e = g_entryCopy;
        FieldText(e.name, sizeof e.name, name, sizeof name);
        // A squadron of 0xFFFF and an empty name both count as a free entry.
        if (e.squadron == 0xFFFF || !name[0]) {
            Format(s, "EMPTY!\n");
            continue;
        }
        FieldText(e.aircraft, sizeof e.aircraft, aircraft, sizeof aircraft);
        Format(s, "\"%s\", \"%s\", squad=%ld, player_type=%ld\n", name, aircraft, (long)e.squadron, (long)e.side);
    }
}

// ---- Heaps ----------------------------------------------------------------------------

const char* const kSeparator = "=====================================\n";

struct HeapListing {
    FILE* stream;
};

// Each heap is made current before module_CheckMem is called on the stream, and the main heap is
// made current again after each one. The stream is flushed before returning.
void ListHeaps(void* arg) {
    auto* h = static_cast<HeapListing*>(arg);
    MemHeap* const heaps[3] = {&mem_Process.mem_MainHeap, &mem_Process.mem_AltHeap1, &mem_Process.mem_AltHeap2};
    const char* const names[3] = {"[MEMMGR]\n", "[SYSMEM]\n", "[TEMPMEM]\n"};
    for (int i = 0; i < 3; i++) {
        fputs(names[i], h->stream);
        mem_Process.mem_CurrentHeap = heaps[i];
        module_CheckMem(h->stream);
        mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
        fputs(kSeparator, h->stream);
    }
    fflush(h->stream);
}

struct BlockListing {
    Sink* sink;
};

void ListBlocks(void* arg) {
    Sink& s = *static_cast<BlockListing*>(arg)->sink;
    const MemGlobalState* g = mem_GlobalStateGet();
    Format(s, "Number of memory blocks currently allocated : %ld\n", (long)g->count);
    Format(s, "Number of memory blocks allocated in total  : %ld\n", (long)g->serial);
    Format(s, "Number of bytes currently allocated         : %ld bytes\n", (long)g->total);
    // The next free id is shown as ownerKey + 1.
    Format(s, "Next free id number                         : %ld\n", (long)g->ownerKey + 1);
    if (!g->first) return;
    Format(s, "\n");
    uint32_t shown = 0;
    // The walk ends after count blocks even if the links go on, so a circular list cannot loop
    // forever. Each size is also shown rounded up to kilobytes, so 1500 bytes shows as 2K.
    for (const MemGlobalHeader* b = g->first; b && shown < g->count; b = b->next, shown++)
        Format(s, "#%4ld: %8ld bytes [%3ldK], id=%ld, %5.5ld \"%s\"\n", (long)b->serial, (long)b->size,
               (long)((b->size + 1023) / 1024), (long)b->ownerKey, (long)b->serial, b->name ? b->name : "");
}

// The sink is flushed first, so its text reaches the file before anything the heap stream writes.
void WriteHeaps(Sink& s) {
    Format(s, "%s", kSeparator);
    Flush(s);
    HeapListing heaps{plat_CrashStream(s.fd)};
    // The current heap is saved here and put back after the guarded call. A fault inside the
    // listing could otherwise leave another heap current.
    MemHeap* const current = mem_Process.mem_CurrentHeap;
    // Without a stream the listing is skipped and counted as failed. A nonzero return from the
    // guarded call also counts as failure.
    const bool listed = heaps.stream && plat_CrashGuardCall(ListHeaps, &heaps) == 0;
    mem_Process.mem_CurrentHeap = current;
    plat_CrashStream(-1);  // writes what a cut-short listing left in the stream
    if (!listed) Format(s, "\nMEM DUMP ERROR\n");
    BlockListing blocks{&s};
    // The block listing runs under its own guard, so it is still written when the heap listing
    // failed.
    if (plat_CrashGuardCall(ListBlocks, &blocks) != 0) Format(s, "\nMEM DUMP ERROR\n");
}

// ---- The context dump -------------------------------------------------------------------

void WriteContext(Sink& s, const PlatCrashContext* ctx) {
    // The sections always come in this order: header, status strings, registers, code bytes,
    // stack, the server's pending events, the send buffer, players and heaps.
    Format(s, "Context dump of\n");
    WriteHeaderLines(s);
    Format(s, "AppString = \"%s\"\n\n", app_Process.app_StatusString);
    Format(s, "PakInfoString = \"%s\"\n\n", app_Process.app_PakInfoString);
    Format(s, "LevelObjectNumber = %ld / %ld\n\n", (long)shell_Process.dump.app_LevelObjectNumber, (long)shell_Process.dump.app_LevelObjectTotal);
    Format(s, "Dump Information = \"%s\"\n\n", shell_Process.dump.app_DumpSettings.info);
    WriteRegisters(s, ctx);
    WriteCode(s, ctx->pc);
    WriteStack(s, ctx->sp, shell_Process.dump.app_DumpSettings.stackWords);
    Format(s, "\n\n");
    WriteServerEvents(s);
    Format(s, "\n\n");
    WriteSendBuffer(s, net_Flight.server.Server.send_buffer_ptr, net_Flight.server.Server.send_buffer_size, SERVER_SEND_BUFFER_SIZE);
    Format(s, "\n\n");
    WritePlayers(s);
    Format(s, "\n\n");
    WriteHeaps(s);
}

// Adapts the platform's hook to app_CrashHandle, whose result is dropped.
void CrashSignal(const PlatCrashContext* ctx) { app_CrashHandle(ctx); }

}  // namespace

// ---- Entry points ---------------------------------------------------------------------------

void app_DumpInfoSet(uintptr_t address) {
    // The info text names the function holding address, or says why it cannot. For an address 0x30
    // past a symbol's start, it ends in "48 bytes [$30]".
    char* info = shell_Process.dump.app_DumpSettings.info;
    if (!app_SymbolsLoaded()) {
        FormatTo(info, sizeof shell_Process.dump.app_DumpSettings.info, "Can't load \"%s\"", app_SymbolsPath());
        return;
    }
    uintptr_t start;
    const char* name;
    const char* object;
    if (app_SymbolFind(address, &start, &name, &object) != 0) {
        FormatTo(info, sizeof shell_Process.dump.app_DumpSettings.info, "$%8.8lx : Function not found", (unsigned long)address);
        return;
    }
    const uintptr_t d = address - start;
    FormatTo(info, sizeof shell_Process.dump.app_DumpSettings.info, "$%8.8lx %s (%s), %ld bytes [$%lx]", (unsigned long)start, name,
             object, (long)d, (unsigned long)d);
}

int32_t app_DumpExceptionToFile(const PlatCrashContext* ctx, const char* fileName) {
    if (!ctx) return -1;
    // This is done first so that the dump's "Dump Information" line names the function holding the
    // program counter.
    app_DumpInfoSet(ctx->pc);
    // The file name comes from the argument if given, then from the settings, and otherwise is
    // "_SYSDUMP.TXT".
    const char* name = fileName ? fileName : shell_Process.dump.app_DumpSettings.fileName ? shell_Process.dump.app_DumpSettings.fileName : "_SYSDUMP.TXT";
    const int fd = plat_CrashFileCreate(name);
    if (fd < 0) {
        // When the file cannot be created, only app string 3 is shown and nothing is written.
        plat_MessageBox(app_Process.app_MainHwnd, app_StringGet(3), "app_DumpExceptionToFile", MB_OK);
        return -1;
    }
    // The sink writes through the static file buffer rather than a buffer on the handler's stack.
    Sink s{shell_Process.dump.fileBuffer, sizeof shell_Process.dump.fileBuffer, 0, fd};
    WriteContext(s, ctx);
    Flush(s);
    plat_CrashFileClose(fd);
    char* text = shell_Process.dump.boxText;
    FormatTo(text, sizeof shell_Process.dump.boxText, "System context dumped to file: \"%s\"", name);
    // The box is shown only after the file is closed, so the whole dump is written before the box
    // waits for the user.
    plat_MessageBox(app_Process.app_MainHwnd, text, app_Process.app_Title, MB_ICONERROR);
    return 0;
}

int32_t app_CrashHandle(const PlatCrashContext* ctx) {
    // The entered flag makes the handler run only once. A fault during the dump or the recovery
    // steps returns at once instead of nesting.
    if (shell_Process.dump.app_DumpSettings.entered) return 0;
    shell_Process.dump.app_DumpSettings.entered = 1;
    if (shell_Process.dump.app_DumpSettings.enabled && ctx) app_DumpExceptionToFile(ctx, nullptr);
    // What follows is not made for a faulted program: should it hang, the
    // watchdog ends the process.
    plat_CrashWatchdog(30);
    // The recovery steps turn off 3D, set a 640 by 480 windowed mode, show the cursor and stop the
    // timer, all before the crash callback runs.
    hw3d_Disable();
    vid_SetWindowedAndMode(640, 480, 1);
    app_CursorShowOnce();
    app_TimerStop();
    if (shell_Process.mainloop.app_CrashCallback) shell_Process.mainloop.app_CrashCallback();
    // Passing zero clears the watchdog once every step has returned.
    plat_CrashWatchdog(0);
    return 0;
}

int32_t app_CrashGuardRun(int32_t (*body)(void)) {
    // A null file name sends the dump to "_SYSDUMP.TXT". By default, 64 stack words are dumped.
    shell_Process.dump.app_DumpSettings.fileName = nullptr;
    shell_Process.dump.app_DumpSettings.stackWords = 64;
    shell_Process.dump.app_DumpSettings.enabled = 1;
    // Symbols are prepared before the hook goes in, so the handler only looks them up.
    app_SymbolsPrepare();
    const bool hooked = plat_CrashHookInstall(CrashSignal) == 0;
    const int32_t result = body ? body() : 0;
    // The hook is removed only if it was installed, while the symbols are freed in either case. A
    // null body runs nothing and gives 0.
    if (hooked) plat_CrashHookRemove();
    app_SymbolsFree();
    return result;
}

int32_t dump_PacketWrite(const char* fileName, const uint8_t* buffer, int32_t size, int32_t capacity) {
    // Returns -1 when the file cannot be created; otherwise it returns 0 after writing and closing
    // the file.
    const int fd = plat_CrashFileCreate(fileName);
    if (fd < 0) return -1;
    Sink s{shell_Process.dump.fileBuffer, sizeof shell_Process.dump.fileBuffer, 0, fd};
    Format(s, "Packet dump of\n");
    WriteHeaderLines(s);
    Format(s, "\n\n");
    WriteSendBuffer(s, buffer, size, capacity);
    Format(s, "\n\n");
    Flush(s);
    plat_CrashFileClose(fd);
    return 0;
}

void dump_PacketAndAbort(int32_t reason) {
    // The server's live send buffer is dumped to "_PACKET.TXT". App string 35 is then shown with
    // the reason before the fatal exit.
    dump_PacketWrite("_PACKET.TXT", net_Flight.server.Server.send_buffer_ptr, net_Flight.server.Server.send_buffer_size, SERVER_SEND_BUFFER_SIZE);
    char text[512];
    const AppFormatArg arg((long)reason);
    app_StringFormat(text, sizeof text, app_StringGet(35), &arg, 1);
    plat_MessageBox(app_Process.app_MainHwnd, text, "Server_SendToPLayer", MB_OK);
    app_FatalExit();
}

void app_MessageQueueOverlay(void) {
    // The walk goes up to 25 links along next from the head, stopping early at the end of the
    // list. Drawing then goes back along prev, so the head is drawn last.
    _NETSTUFF_MESSAGE* n = net_Process.msgtrace.net_MessageTrace.head;
    if (!n) return;
    // The 26th node from the head, or the last: the oldest shown.
    for (int i = 0; i < 25 && n->next; i++) n = n->next;
    // Nothing is drawn if the surface cannot be locked.
    uint8_t* pixels = otw_LockSurface();
    if (!pixels) return;
    // The fills draw into the context's destination: the screen for now.
    const uint32_t savedColour = dtext_Process.dtext_Colour;
    uint8_t* const savedDest = dsurf_Process.draw_Context.blitDest;
    const int32_t savedRow = dsurf_Process.draw_Context.destRowWidth;
    const _DRAW_SURFACE& screen = otw_Process.otw_State.screen;
    // The row width is given in pixels, as bytes per row over bytes per pixel. It is 0 when the
    // pixel size is unknown.
    draw_SetBlitDest(pixels, screen.bytesPerPixel > 0 ? screen.bytesPerRow / screen.bytesPerPixel : 0);
    // The colour is all bits set for 2-byte pixels, and 255 otherwise.
    dtext_SetColour(screen.bytesPerPixel == 2 ? 0xFFFFu : 255u);
    char line[384];
    // Lines are drawn 10 pixels apart starting at y 10, so 26 lines end at y 260.
    for (int32_t y = 10; n; n = n->prev, y += 10) {
        // The name is cut to 255 characters so the line stays within its 384 bytes.
        FormatTo(line, sizeof line, "%ld : msg_type = %ld, msg_size = %ld, \"%.255s\"", (long)n->sequence, (long)n->type,
                 (long)n->length, n->name);
        // The backing rectangle allows 8 pixels per character plus one on each side. It starts one
        // pixel to the left of the text and one above it.
        draw_FillRectC(9, y, (int32_t)strlen(line) * 8 + 2, 10, 0);
        dtext_DrawString(10, y + 1, line);
    }
    dtext_SetColour(savedColour);
    draw_SetBlitDest(savedDest, savedRow);
    otw_UnlockSurface();
}
