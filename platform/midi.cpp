// MIDI streams without a synthesiser: each buffer is timed by its delta
// times at the stream's tempo and time division and handed back from the
// message pump when its time is up.
#include "platform/midi.h"

#include <cstring>

#include "platform/timer.h"

namespace {

// Stream handles are slot numbers 1 to kStreams, so a handle of 0 never names a stream.
constexpr int32_t kStreams = 4;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
// At most this many queued buffers are recorded for plat_MidiTestTakeSent; later ones go
// unrecorded until a take clears the list.
constexpr int32_t kSentMax = 64;

// One open stream: a queue from head to tail, of which only the head is being timed, plus a list
// of buffers handed back early that the pump delivers first.
struct Stream {
    int32_t open;
    PlatMidiCallback callback;
    uintptr_t instance;
    uint32_t division;
    uint32_t tempo;
    int32_t running;
    uint32_t headStartMs;  // when the first queued buffer began to play
    uint32_t elapsedMs;    // of the first buffer when paused
    PlatMidiHeader* head;
    PlatMidiHeader* tail;
    PlatMidiHeader* returned;  // stopped or reset: back at the next pump
    // Buffers accepted by plat_MidiStreamOut and not yet delivered, those on the returned list
    // included; only Deliver lowers it.
    int32_t queued;
};

Stream g_streams[kStreams];
int32_t g_deviceCount = 1;
// One-shot refusals armed by plat_MidiTestFail, indexed by PLAT_MIDI_FAIL_* kind.
bool g_fail[PLAT_MIDI_FAIL_KINDS];
bool g_delivering = false;
PlatMidiSent g_sent[kSentMax];
int32_t g_sentCount = 0;

// Turns a handle into its slot, or null when the handle is out of range or its slot is closed;
// every entry point starts here.
Stream* Get(PlatMidiStream s) {
    if (s < 1 || s > (PlatMidiStream)kStreams) return nullptr;
    Stream* st = &g_streams[s - 1];
    return st->open ? st : nullptr;
}

// Reports and clears an armed refusal, so each plat_MidiTestFail call fails only the next call of
// its kind that reaches this check.
bool TakeFail(int32_t kind) {
    bool f = g_fail[kind];
    g_fail[kind] = false;
    return f;
}

uint32_t Le32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Microseconds of `ticks` at the stream's tempo and division.
uint64_t TicksUs(const Stream& st, uint32_t ticks) {
    uint32_t div = st.division;
    // SMPTE division: the high byte, read as a signed byte and negated, is frames per second and
    // the low byte ticks per frame; at 25 fps and 40 ticks per frame, 1000 ticks give 1000 *
    // 1000000 / 1000 = 1000000 us.
    if (div & 0x8000) {
        int32_t fps = -(int32_t)(int8_t)(div >> 8);
        uint32_t tpf = div & 0xFF;
        // A division with no ticks per frame would divide by zero, so its ticks take no time.
        if (fps <= 0 || tpf == 0) return 0;
        return (uint64_t)ticks * 1000000u / ((uint64_t)fps * tpf);
    }
    if (div == 0) return 0;
    // Tempo is microseconds per quarter note, so at the default 500000 and a division of 96, 96
    // ticks give 500000 us.
    return (uint64_t)ticks * st.tempo / div;
}

// The buffer's play time; tempo events change the stream's tempo for what
// follows.
uint32_t Duration(Stream& st, const PlatMidiHeader* h) {
    // Walks the 12-byte records, delta ticks at offset 0 and the event word at offset 8; the n >=
    // 12 test keeps n - 12 from wrapping.
    uint64_t us = 0;
    uint32_t at = 0;
    uint32_t n = h->bytesRecorded;
    while (n >= 12 && at <= n - 12) {
        uint32_t delta = Le32(h->data + at);
        uint32_t word = Le32(h->data + at + 8);
        us += TicksUs(st, delta);
        at += 12;
        // A long event's length sits in the low 24 bits and its bytes follow padded to 4, so a
        // length of 5 skips 8 bytes; a length past the recorded bytes ends the walk.
        if (word & 0x80000000u) {
            uint32_t len = word & 0xFFFFFF;
            uint32_t padded = (len + 3) & ~3u;
            if (padded > n - at) break;
            at += padded;
        } else if ((word >> 24) == PLAT_MEVT_TEMPO) {
            // Kept in the stream, the tempo times the rest of this buffer and every buffer queued
            // after it; as this runs at queue time, tempo changes apply in queue order.
            st.tempo = word & 0xFFFFFF;
        }
    }
    uint64_t ms = us / 1000;
    // Clamped so the duration fits a signed 32-bit millisecond count.
    return ms > 0x7FFFFFFF ? 0x7FFFFFFFu : (uint32_t)ms;
}

// Moves each queued buffer, in order, onto the end of the returned list, which the next pump
// delivers whether or not the stream runs; queued is left as it is because these buffers are still
// undelivered.
void ReturnAll(Stream& st) {
    for (PlatMidiHeader* h = st.head; h;) {
        PlatMidiHeader* next = h->queueNext;
        h->queueNext = nullptr;
        PlatMidiHeader** end = &st.returned;
        while (*end) end = &(*end)->queueNext;
        *end = h;
        h = next;
    }
    st.head = st.tail = nullptr;
    st.elapsedMs = 0;
}

void Deliver(PlatMidiStream s, PlatMidiHeader* h) {
    Stream* st = Get(s);
    if (!st) return;
    st->queued--;
    // DONE is set and INQUEUE cleared before the callback, so the callback may unprepare the
    // buffer or queue it again.
    h->flags = (h->flags & ~(uint32_t)PLAT_MHDR_INQUEUE) | PLAT_MHDR_DONE;
    if (st->callback) st->callback(s, PLAT_MOM_DONE, st->instance, reinterpret_cast<uintptr_t>(h), 0);
}

// The next buffer of stream s that is back, or null.
PlatMidiHeader* NextDone(PlatMidiStream s) {
    Stream* st = Get(s);
    if (!st) return nullptr;
    // Buffers handed back by stop or reset come first and need no timing.
    if (st->returned) {
        PlatMidiHeader* h = st->returned;
        st->returned = h->queueNext;
        h->queueNext = nullptr;
        return h;
    }
    if (!st->running || !st->head) return nullptr;
    uint32_t now = plat_TimeMs();
    PlatMidiHeader* h = st->head;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
    if (now - st->headStartMs < h->durationMs) return nullptr;
    // The next buffer starts where this one was due to end, not at the pump's time, so late pumps
    // add no drift: a 500 ms head started at 1000 and pumped at 1530 leaves the next timed from
    // 1500.
    st->headStartMs += h->durationMs;
    st->head = h->queueNext;
    if (!st->head) st->tail = nullptr;
    h->queueNext = nullptr;
    return h;
}

}  // namespace

int32_t plat_MidiStreamOpen(PlatMidiStream* stream, uint32_t device, PlatMidiCallback callback, uintptr_t instance) {
    if (!stream) return PLAT_MIDI_INVALPARAM;
    *stream = 0;
    if (TakeFail(PLAT_MIDI_FAIL_OPEN)) return PLAT_MIDI_ERROR;
    // Compared as 64-bit so a device number above INT32_MAX is checked without wrapping negative.
    if ((int64_t)device >= g_deviceCount) return PLAT_MIDI_BADDEVICEID;
    for (int32_t i = 0; i < kStreams; i++) {
        if (g_streams[i].open) continue;
        // A fresh slot starts paused, as running is zero, with a division of 96 and the default
        // tempo.
        g_streams[i] = Stream{};
        g_streams[i].open = 1;
        g_streams[i].callback = callback;
        g_streams[i].instance = instance;
        g_streams[i].division = 96;
        g_streams[i].tempo = kDefaultTempo;
        *stream = (PlatMidiStream)(i + 1);
        return PLAT_MIDI_NOERROR;
    }
    return PLAT_MIDI_ERROR;
}

int32_t plat_MidiStreamTimeDivision(PlatMidiStream stream, uint32_t division) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    // TakeFail runs first, so an armed refusal is spent even when the division is zero.
    if (TakeFail(PLAT_MIDI_FAIL_TIMEDIV) || division == 0) return PLAT_MIDI_INVALPARAM;
    st->division = division;
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiStreamClose(PlatMidiStream stream) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    // A stream with buffers queued or waiting to come back cannot close; it must be stopped or
    // reset and pumped until they are delivered.
    if (st->head || st->returned) return PLAT_MIDI_STILLPLAYING;
    *st = Stream{};
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiOutPrepareHeader(PlatMidiStream stream, PlatMidiHeader* header) {
    if (!Get(stream)) return PLAT_MIDI_INVALHANDLE;
    if (!header || !header->data || header->bufferLength == 0) return PLAT_MIDI_INVALPARAM;
    // Preparing only sets the flag that plat_MidiStreamOut requires.
    header->flags |= PLAT_MHDR_PREPARED;
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiOutUnprepareHeader(PlatMidiStream stream, PlatMidiHeader* header) {
    if (!Get(stream)) return PLAT_MIDI_INVALHANDLE;
    if (!header) return PLAT_MIDI_INVALPARAM;
    if (header->flags & PLAT_MHDR_INQUEUE) return PLAT_MIDI_STILLPLAYING;
    header->flags &= ~(uint32_t)PLAT_MHDR_PREPARED;
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiStreamOut(PlatMidiStream stream, PlatMidiHeader* header) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    // Events are 4-byte aligned records, so a recorded length that is not a multiple of 4 is
    // refused.
    if (!header || header->bytesRecorded > header->bufferLength || (header->bytesRecorded & 3))
        return PLAT_MIDI_INVALPARAM;
    if (!(header->flags & PLAT_MHDR_PREPARED)) return PLAT_MIDI_UNPREPARED;
    if (header->flags & PLAT_MHDR_INQUEUE) return PLAT_MIDI_STILLPLAYING;
    if (TakeFail(PLAT_MIDI_FAIL_OUT)) return PLAT_MIDI_ERROR;
    // A test record keeps at most sizeof data bytes of events, zero-filled past them.
    if (g_sentCount < kSentMax) {
        PlatMidiSent& s = g_sent[g_sentCount++];
        s.bytes = header->bytesRecorded;
        memset(s.data, 0, sizeof s.data);
        memcpy(s.data, header->data, s.bytes < sizeof s.data ? s.bytes : sizeof s.data);
    }
    // The play time is fixed here, at queue time, with the tempo the stream has reached so far.
    header->durationMs = Duration(*st, header);
    header->flags = (header->flags & ~(uint32_t)PLAT_MHDR_DONE) | PLAT_MHDR_INQUEUE;
    header->queueNext = nullptr;
    if (st->tail) {
        st->tail->queueNext = header;
    } else {
        st->head = header;
        // A buffer on an empty queue is timed from now; if the stream is paused, restart sets its
        // start again.
        st->headStartMs = plat_TimeMs();
        st->elapsedMs = 0;
    }
    st->tail = header;
    st->queued++;
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiStreamRestart(PlatMidiStream stream) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    if (TakeFail(PLAT_MIDI_FAIL_RESTART)) return PLAT_MIDI_ERROR;
    if (!st->running) {
        st->running = 1;
        // Backdating the start by the time already played keeps the pause out of the head's
        // timing: paused 300 ms into a buffer and restarted at 5000, it counts from 4700.
        st->headStartMs = plat_TimeMs() - st->elapsedMs;
    }
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiStreamPause(PlatMidiStream stream) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    if (st->running) {
        st->running = 0;
        // How far into the head buffer play had got; with nothing queued there is nothing to
        // resume.
        st->elapsedMs = st->head ? plat_TimeMs() - st->headStartMs : 0;
    }
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiStreamStop(PlatMidiStream stream) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    if (TakeFail(PLAT_MIDI_FAIL_STOP)) return PLAT_MIDI_ERROR;
    // Stop pauses as well as returning buffers; reset returns them and leaves running as it is.
    st->running = 0;
    ReturnAll(*st);
    return PLAT_MIDI_NOERROR;
}

int32_t plat_MidiOutReset(PlatMidiStream stream) {
    Stream* st = Get(stream);
    if (!st) return PLAT_MIDI_INVALHANDLE;
    ReturnAll(*st);
    return PLAT_MIDI_NOERROR;
}

void plat_MidiPump(void) {
    // A callback that pumps gets nothing more: callbacks never nest.
    if (g_delivering) return;
    g_delivering = true;
    for (int32_t i = 0; i < kStreams; i++) {
        PlatMidiStream s = (PlatMidiStream)(i + 1);
        // Each buffer is taken off its queue before the callback runs, which
        // may queue, stop or close the stream.
        while (PlatMidiHeader* h = NextDone(s)) Deliver(s, h);
    }
    g_delivering = false;
}

void plat_MidiTestDevices(int32_t count) {
    // Also clears every stream, armed refusal and sent record, so each test starts from a closed,
    // empty device.
    g_deviceCount = count < 0 ? 0 : count;
    for (Stream& st : g_streams) st = Stream{};
    for (bool& f : g_fail) f = false;
    g_sentCount = 0;
    g_delivering = false;
}

void plat_MidiTestFail(int32_t kind) {
    if (kind >= 0 && kind < PLAT_MIDI_FAIL_KINDS) g_fail[kind] = true;
}

int32_t plat_MidiTestTakeSent(PlatMidiSent* out, int32_t max) {
    // Records past max are dropped: the list is cleared whatever was copied.
    int32_t n = g_sentCount < max ? g_sentCount : max;
    for (int32_t i = 0; i < n; i++) out[i] = g_sent[i];
    g_sentCount = 0;
    return n;
}

int32_t plat_MidiTestQueued(PlatMidiStream stream) {
    Stream* st = Get(stream);
    // -1 tells a closed or invalid handle apart from an empty queue.
    return st ? st->queued : -1;
}

int32_t plat_MidiTestOpenStreams(void) {
    int32_t n = 0;
    for (const Stream& st : g_streams) n += st.open;
    return n;
}
