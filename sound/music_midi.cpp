// The MIDI player: turns the tracks of a song into MIDI stream buffers and
// keeps the device fed from the stream's callback. Nothing in the program
// loads a song, so the hooks find it idle.
#include <cstdlib>
#include <cstring>

#include "platform/timer.h"
#include "base/runner.h"
#include "sound/music.h"
#include "sound/sound_state.h"

// BlockHeader puts event data PLAT_MIDI_HEADER_BYTES into every block, so the header struct must
// fit in that prefix or it would overlap the events.
static_assert(sizeof(PlatMidiHeader) <= PLAT_MIDI_HEADER_BYTES, "a stream buffer starts with its header");

namespace {

// Waits for the callback look this many times at most: the platform's
// device hands buffers back at once when stopped or reset.
constexpr int32_t kWaitLooks = 5000;

uint32_t Now(void) { return runner_Process.app_ClockHigh.load(std::memory_order_acquire); }

// Program change (0xC) and channel pressure (0xD) carry one data byte, other channel messages two;
// the count includes the status byte. It is only asked about statuses below 0xF0.
int32_t MessageLength(uint8_t status) {
    uint8_t hi = status >> 4;
    return (hi == 0xC || hi == 0xD) ? 2 : 3;
}

// Usable length is bufferLength rounded down to a multiple of 4. Example: length 1023 and 1008
// bytes used give 1020 - 1008 = 12; anything at or past the rounded length gives 0.
uint32_t Free(const PlatMidiHeader* b) {
    uint32_t len = b->bufferLength & ~3u;
    return len > b->bytesRecorded ? len - b->bytesRecorded : 0;
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// One 12-byte event record; false when it does not fit.
bool PutEvent(PlatMidiHeader* b, uint32_t delta, uint32_t word) {
    // A record is three little-endian words: delta time, a zero word, and the event word. Every
    // record is 12 bytes, so bytesRecorded stays a multiple of 4.
    if (Free(b) < 12) return false;
    uint8_t* p = b->data + b->bytesRecorded;
    Put32(p, delta);
    Put32(p + 4, 0);
    Put32(p + 8, word);
    b->bytesRecorded += 12;
    return true;
}

// The device the stream opens on.
int32_t ChooseDevice(void) {
    // The preferred device wins only if it is in the accepted list. Otherwise kinds 2, 5 and 1 are
    // tried in that order, and within a kind the last matching entry wins because found is
    // overwritten; with no match, device 0. Both loops stop at MUSIC_MIDI_MAX_DEVICES whatever the
    // counts say.
    MusicMidiState& m = sound_Process.music_midi;
    for (int32_t i = 0; i < m.acceptedCount && i < MUSIC_MIDI_MAX_DEVICES; i++)
        if (m.accepted[i] == m.preferredDevice) return m.preferredDevice;
    for (int32_t kind : {2, 5, 1}) {
        int32_t found = -1;
        for (int32_t i = 0; i < m.deviceCount && i < MUSIC_MIDI_MAX_DEVICES; i++)
            if (m.devices[i][1] == kind) found = m.devices[i][0];
        if (found >= 0) return found;
    }
    return 0;
}

// Stream buffers are blocks that begin with their header.
PlatMidiHeader* BlockHeader(void* block, uint32_t size, MusicMidiPlayer* p) {
    // The header is zeroed, its data points just past the header prefix, and user holds the owning
    // player, which the stream callback reads back to find it. size includes that prefix.
    PlatMidiHeader* h = static_cast<PlatMidiHeader*>(block);
    memset(h, 0, sizeof *h);
    h->data = static_cast<uint8_t*>(block) + PLAT_MIDI_HEADER_BYTES;
    h->bufferLength = size - PLAT_MIDI_HEADER_BYTES;
    h->user = reinterpret_cast<uintptr_t>(p);
    return h;
}

void ToFreeList(MusicMidiPlayer* p, PlatMidiHeader* h) {
    // The start-state buffer belongs to startState and is reused by the next cue, so it never
    // joins the free list, where the cue loop would fill it with song events.
    if (h == p->startState) return;
    h->next = p->freeList;
    p->freeList = h;
}

// Gives the main thread's wait a chance to see the callback.
void WaitLook(uint32_t sleepMs) {
    // Callers pass 0 while waiting for buffers to return and 1 while waiting for the state to
    // leave STOPPING.
    plat_MidiPump();
    plat_Sleep(sleepMs);
}

// Every buffer is back and the stream closes; the song is no longer started.
void CloseStream(MusicMidiPlayer* p) {
    // Clearing stream makes the next cue open a fresh one; IDLE lets that cue be accepted.
    plat_MidiStreamClose(p->stream);
    p->stream = 0;
    p->flags &= ~(uint32_t)MUSIC_MIDI_STOP_FLAG;
    p->state = MUSIC_MIDI_IDLE;
    p->lastError = 0;
    sound_Process.music_midi.songStarted = 0;
}

int32_t CueFails(MusicMidiPlayer* p) {
    // Back to IDLE so a later cue is accepted; any stream already open is kept.
    p->state = MUSIC_MIDI_IDLE;
    p->flags &= ~(uint32_t)MUSIC_MIDI_STOP_FLAG;
    return -1;
}

// Prepares, counts and sends a filled buffer; false on a refusal (the count
// taken back).
bool Send(MusicMidiPlayer* p, PlatMidiHeader* h) {
    if (plat_MidiOutPrepareHeader(p->stream, h) != PLAT_MIDI_NOERROR) return false;
    // queued rises before the buffer goes out, since its done callback lowers it and must not find
    // the count still missing this buffer.
    p->queued++;
    if (plat_MidiStreamOut(p->stream, h) != PLAT_MIDI_NOERROR) {
        p->queued--;
        return false;
    }
    return true;
}

}  // namespace

// ---- Reading songs ---------------------------------------------------------------

uint32_t music_MidiReadVarLen(const uint8_t* bytes, uint32_t limit, uint32_t* value) {
    // Seven bits per byte, most significant first; a clear top bit ends the number. Example: 0x81
    // 0x00 gives 128 and returns 2. Returns 0 when limit bytes pass without an ending byte,
    // including limit 0.
    uint32_t v = 0;
    for (uint32_t i = 0; i < limit; i++) {
        uint8_t b = bytes[i];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            if (value) *value = v;
            return i + 1;
        }
    }
    return 0;
}

int32_t music_MidiNextEvent(MusicSong* song, MusicMidiEvent* ev, uint32_t end) {
    if (song->flags & MUSIC_SONG_ENDED) return MUSIC_MIDI_ENDED;
    MusicTrack* best = nullptr;
    uint32_t bestTime = 0, bestDelta = 0, bestBytes = 0;
    // Tracks are merged: the unended track whose next event (its time plus delta) is earliest is
    // chosen, and on a tie the lower index wins because the test is strict. Example: track 0 at
    // 100 with delta 20 and track 1 at 110 with delta 10 both reach 120; track 0 goes first.
    for (uint32_t i = 0; i < song->trackCount; i++) {
        MusicTrack& t = song->tracks[i];
        if (t.flags & MUSIC_TRACK_END) continue;
        uint32_t delta = 0;
        uint32_t n = music_MidiReadVarLen(song->image + t.position, t.remaining, &delta);
        // The delta of every unended track is read, so a bad one fails the song even when another
        // track would be chosen.
        if (!n) return MUSIC_MIDI_BAD;
        uint32_t next = t.time + delta;
        if (!best || next < bestTime) {
            best = &t;
            bestTime = next;
            bestDelta = delta;
            bestBytes = n;
        }
    }
    // ENDED is kept in song->flags, so each later call returns it at once until a rescan clears
    // the flags.
    if (!best) {
        song->flags |= MUSIC_SONG_ENDED;
        return MUSIC_MIDI_ENDED;
    }
    // An event at or past end is not consumed: positions and times stay, so a fill after a scan to
    // start picks up exactly this event.
    if (bestTime >= end) return MUSIC_MIDI_AT_END;
    MusicTrack& t = *best;
    t.position += bestBytes;
    t.remaining -= bestBytes;
    // At least three bytes must follow the delta; the reads of p[1] and p[2] below rely on it.
    if (t.remaining < 3) return MUSIC_MIDI_BAD;
    t.time += bestDelta;
    // delta is measured from the song's previous event on any track, not from this track's own
    // previous event.
    ev->delta = t.time - song->time;
    song->time = t.time;
    ev->data2 = 0;
    ev->length = 0;
    ev->data = nullptr;
    const uint8_t* p = song->image + t.position;
    uint8_t b = p[0];
    // A data byte first means running status: the track's last channel status is reused and this
    // byte is data1.
    if (b < 0x80) {
        if (!t.runningStatus) return MUSIC_MIDI_BAD;
        ev->status = t.runningStatus;
        ev->data1 = b;
        uint32_t used = 1;
        if (MessageLength(ev->status) == 3) ev->data2 = p[used++];
        t.position += used;
        t.remaining -= used;
    } else if (b < 0xF0) {
        t.runningStatus = b;
        ev->status = b;
        ev->data1 = p[1];
        uint32_t used = 2;
        if (MessageLength(b) == 3) ev->data2 = p[used++];
        t.position += used;
        t.remaining -= used;
    } else {
        // System and meta events clear running status. Meta (0xFF) takes its type as data1, and
        // type 0x2F ends the track, though the event is still returned; F0 and F7 take data1 0;
        // other statuses from F1 to FE are refused.
        t.runningStatus = 0;
        ev->status = b;
        uint32_t head = 1;
        if (b == 0xFF) {
            ev->data1 = p[1];
            head = 2;
            if (ev->data1 == 0x2F) t.flags |= MUSIC_TRACK_END;
        } else if (b != 0xF0 && b != 0xF7) {
            return MUSIC_MIDI_BAD;
        } else {
            ev->data1 = 0;
        }
        uint32_t length = 0;
        uint32_t n = music_MidiReadVarLen(p + head, t.remaining - 2, &length);
        if (!n) return MUSIC_MIDI_BAD;
        // The sum is taken in 64 bits so a huge length cannot wrap below remaining. ev.data points
        // into the song image, not into a copy.
        uint64_t whole = (uint64_t)head + n + length;
        if (whole > t.remaining) return MUSIC_MIDI_BAD;
        ev->length = length;
        ev->data = p + head + n;
        t.position += (uint32_t)whole;
        t.remaining -= (uint32_t)whole;
    }
    return MUSIC_MIDI_OK;
}

int32_t music_MidiPutLongPiece(MusicSong* song, uint32_t delta, PlatMidiHeader* b) {
    uint32_t room = Free(b);
    // Needs 16 free bytes: the 12-byte record plus at least one padded word. The record's event
    // word carries the top bit and the byte count n, and the n bytes follow it. Example: 40 free
    // and 100 pending give n = 28, leaving 72 for the next buffer.
    if (room < 16 || !song->longEvent) return 0;
    uint32_t n = room - 12;
    uint32_t total = song->longRemaining;
    if (n > total) n = total;
    PutEvent(b, delta, 0x80000000u | n);
    uint8_t* to = b->data + b->bytesRecorded;
    uint32_t copy = n;
    // For an F0 message ev.data starts after the status byte, so the F0 is written back here; it
    // was counted into longRemaining when the message was taken.
    if (song->flags & MUSIC_SONG_LEAD_F0) {
        *to++ = 0xF0;
        song->flags &= ~(uint32_t)MUSIC_SONG_LEAD_F0;
        song->longRemaining--;
        copy--;
    }
    memcpy(to, song->image + song->longSource, copy);
    song->longRemaining -= copy;
    song->longSource += copy;
    if (song->longRemaining == 0) song->longEvent = 0;
    // Pads the piece to a whole word so the next record starts aligned; room is a multiple of 4,
    // so only a final, shorter piece needs padding.
    uint32_t padded = (n + 3) & ~3u;
    memset(b->data + b->bytesRecorded + n, 0, padded - n);
    b->bytesRecorded += padded;
    return 0;
}

int32_t music_MidiFillBuffer(MusicSong* song, PlatMidiHeader* b, uint32_t end) {
    b->bytesRecorded = 0;
    // A long message left over from the last buffer is continued first, with delta 0.
    if (song->longEvent) music_MidiPutLongPiece(song, 0, b);
    if (song->flags & MUSIC_SONG_ENDED) return MUSIC_MIDI_ENDED;
    uint32_t carried = 0;  // delta of events taken but not written
    // Filling stops when fewer than 16 bytes are free or a long message still waits for the next
    // buffer.
    while (Free(b) >= 16 && !song->longEvent) {
        MusicMidiEvent ev;
        int32_t r = music_MidiNextEvent(song, &ev, end);
        // Reaching end ends the song, so the fill returns ENDED.
        if (r == MUSIC_MIDI_AT_END) {
            song->flags |= MUSIC_SONG_ENDED;
            break;
        }
        // Bad track data stops the song: filling it again would meet the
        // same bytes for ever.
        if (r == MUSIC_MIDI_BAD) return MUSIC_MIDI_BAD;
        // Any other nonzero result here is ENDED from the reader.
        if (r) break;
        uint32_t delta = carried + ev.delta;
        if (ev.status < 0xF0) {
            PutEvent(b, delta, (uint32_t)ev.status | ((uint32_t)ev.data1 << 8) | ((uint32_t)ev.data2 << 16));
            carried = 0;
        } else if (ev.status == 0xFF) {
            // Only tempo meta events are written; other metas add their delta to carried. Example:
            // a meta at delta 10 then a note at delta 5 gives the note delta 15.
            if (ev.data1 == 0x51) {
                if (ev.length != 3) return MUSIC_MIDI_BAD;
                PutEvent(b, delta,
                         (PLAT_MEVT_TEMPO << 24) | ((uint32_t)ev.data[0] << 16) | ((uint32_t)ev.data[1] << 8) |
                             ev.data[2]);
                carried = 0;
            } else {
                carried = delta;  // later events keep their time in the song
            }
        } else {
            song->longSource = (uint32_t)(ev.data - song->image);
            // An empty F7 message has nothing to send, so its delta is carried like a skipped
            // meta.
            song->longRemaining = ev.length + (ev.status == 0xF0 ? 1 : 0);
            if (ev.status == 0xF0) song->flags |= MUSIC_SONG_LEAD_F0;
            song->longEvent = song->longRemaining ? 0x80000000u : 0;
            if (song->longEvent) {
                music_MidiPutLongPiece(song, delta, b);
                carried = 0;
            } else {
                carried = delta;
            }
        }
    }
    return (song->flags & MUSIC_SONG_ENDED) ? MUSIC_MIDI_ENDED : MUSIC_MIDI_OK;
}

int32_t music_MidiScanTo(MusicSong* song, uint32_t start, PlatMidiHeader* b) {
    MusicMidiState& m = sound_Process.music_midi;
    // 0xFF marks a tempo byte, program or controller not yet seen.
    memset(m.lastTempo, 0xFF, sizeof m.lastTempo);
    memset(m.lastProgram, 0xFF, sizeof m.lastProgram);
    memset(m.lastController, 0xFF, sizeof m.lastController);
    // Every track is rewound to its start and checked (in 64 bits) to lie inside the image, so a
    // scan can be run again from scratch.
    song->flags = 0;  // a rewind drops a pending long message too
    song->longEvent = 0;
    song->longRemaining = 0;
    song->time = 0;
    for (uint32_t i = 0; i < song->trackCount; i++) {
        MusicTrack& t = song->tracks[i];
        if ((uint64_t)t.offset + t.length > song->imageSize) return MUSIC_MIDI_BAD;
        t.song = song;
        t.time = 0;
        t.remaining = t.length;
        t.position = t.offset;
        t.runningStatus = 0;
        t.flags = 0;
    }
    MusicMidiEvent ev;
    int32_t r;
    // Events before start are read but not played; the last tempo, the last program per channel
    // and the last value of each controller below 120 per channel are kept.
    while ((r = music_MidiNextEvent(song, &ev, start)) == MUSIC_MIDI_OK) {
        uint8_t hi = ev.status >> 4, ch = ev.status & 0x0F;
        if (ev.status == 0xFF && ev.data1 == 0x51) {
            if (ev.length != 3) return MUSIC_MIDI_BAD;
            memcpy(m.lastTempo, ev.data, 3);
        } else if (hi == 0xB && ev.status < 0xF0) {
            if (ev.data1 < 120) m.lastController[ch][ev.data1] = ev.data2;  // channel modes are not kept
        } else if (hi == 0xC && ev.status < 0xF0) {
            m.lastProgram[ch] = ev.data1;
        }
    }
    // The scan must stop at an event at or past start; ENDED (no such event) and BAD go back to
    // the cue, which then fails.
    if (r != MUSIC_MIDI_AT_END) return r;
    // The kept state is written as zero-delta records: tempo, then programs by channel, then
    // controllers by channel and number. SMALL asks the cue for a bigger buffer.
    b->bytesRecorded = 0;
    if (m.lastTempo[0] != 0xFF || m.lastTempo[1] != 0xFF || m.lastTempo[2] != 0xFF) {
        uint32_t w = (PLAT_MEVT_TEMPO << 24) | ((uint32_t)m.lastTempo[0] << 16) | ((uint32_t)m.lastTempo[1] << 8) |
                     m.lastTempo[2];
        if (!PutEvent(b, 0, w)) return MUSIC_MIDI_SMALL;
    }
    for (uint32_t ch = 0; ch < 16; ch++)
        if (m.lastProgram[ch] != 0xFF && !PutEvent(b, 0, (0xC0 | ch) | ((uint32_t)m.lastProgram[ch] << 8)))
            return MUSIC_MIDI_SMALL;
    for (uint32_t ch = 0; ch < 16; ch++)
        for (uint32_t c = 0; c < 120; c++)
            if (m.lastController[ch][c] != 0xFF &&
                !PutEvent(b, 0, (0xB0 | ch) | (c << 8) | ((uint32_t)m.lastController[ch][c] << 16)))
                return MUSIC_MIDI_SMALL;
    return MUSIC_MIDI_OK;
}

// ---- Playing ---------------------------------------------------------------------

int32_t music_MidiCue(uint32_t start, uint32_t end) {
    MusicMidiPlayer* p = sound_Process.music_midi.player;
    if (!p) return -1;
    // A device is chosen on every cue, but only opening a new stream uses it.
    p->device = ChooseDevice();
    p->lastError = 0;
    // Only an idle or already cued player can be cued; playing, paused, stopping or resetting
    // players are refused.
    if (p->state != MUSIC_MIDI_IDLE && p->state != MUSIC_MIDI_CUED) return -1;
    p->startPosition = start;
    p->endPosition = end;
    if (p->stream) {
        // Reset makes the device return every buffer; in RESETTING the callback puts each on the
        // free list without refilling, and the loop waits for queued to reach 0.
        p->state = MUSIC_MIDI_RESETTING;
        plat_MidiOutReset(p->stream);
        for (int32_t i = 0; p->queued > 0 && i < kWaitLooks; i++) WaitLook(0);
        if (p->queued > 0) return CueFails(p);
    }
    p->queued = 0;
    p->state = MUSIC_MIDI_CUEING;
    if (!p->stream) {
        PlatMidiStream s = 0;
        if (plat_MidiStreamOpen(&s, (uint32_t)p->device, music_MidiStreamProc, 0) != PLAT_MIDI_NOERROR) {
            p->stream = 0;
            return CueFails(p);
        }
        if (plat_MidiStreamTimeDivision(s, p->timeDivision) != PLAT_MIDI_NOERROR) {
            plat_MidiStreamClose(s);
            p->stream = 0;
            return CueFails(p);
        }
        p->stream = s;
    }
    // A fresh start-state block is MUSIC_MIDI_START_BUFFER bytes; otherwise the kept one is reused
    // at its size.
    uint32_t size = p->startState ? p->startStateSize : MUSIC_MIDI_START_BUFFER;
    void* block = p->startState ? static_cast<void*>(p->startState) : malloc(size);
    if (!block) return CueFails(p);
    // The start-state buffer is kept for the next cue, enlarged or not, so
    // cues do not add buffers to the song's.
    p->startState = BlockHeader(block, size, p);
    p->startStateSize = size;
    // Each SMALL doubles the buffer and scans again from the start (S, 2S, 4S ...) until the size
    // reaches MUSIC_MIDI_START_BUFFER_MAX.
    for (;;) {
        int32_t r = music_MidiScanTo(&p->song, start, p->startState);
        if (r == MUSIC_MIDI_OK) break;
        if (r == MUSIC_MIDI_SMALL && size < MUSIC_MIDI_START_BUFFER_MAX) {
            void* bigger = realloc(p->startState, size * 2);
            if (!bigger) return CueFails(p);
            size *= 2;
            p->startState = BlockHeader(bigger, size, p);
            p->startStateSize = size;
            continue;
        }
        free(p->startState);
        p->startState = nullptr;
        p->startStateSize = 0;
        return CueFails(p);
    }
    // The start state goes out first so the restored tempo, programs and controllers come before
    // any song event.
    if (!Send(p, p->startState)) return CueFails(p);
    p->flags &= ~(uint32_t)MUSIC_MIDI_END_QUEUED;
    // Each free buffer is filled from where the scan stopped and sent; once the song ends the rest
    // stay on the free list. Later refills come from the stream callback.
    while (PlatMidiHeader* h = p->freeList) {
        p->freeList = h->next;
        h->next = nullptr;
        h->user = reinterpret_cast<uintptr_t>(p);
        int32_t r = music_MidiFillBuffer(&p->song, h, end);
        if ((r != MUSIC_MIDI_OK && r != MUSIC_MIDI_ENDED) || !Send(p, h)) {
            ToFreeList(p, h);
            return CueFails(p);
        }
        if (r == MUSIC_MIDI_ENDED) {
            p->flags |= MUSIC_MIDI_END_QUEUED;
            p->state = MUSIC_MIDI_CUED;
            return 0;
        }
    }
    p->state = MUSIC_MIDI_CUED;
    return 0;
}

void music_MidiResume(void) {
    // Counts down until countdown is no longer positive; the call that brings it to 0 restarts the
    // stream.
    do {
        if (music_MidiLoopCountdown() < 0) break;
    } while (sound_Process.music_midi.countdown > 0);
}

int32_t music_MidiPlay(void) {
    MusicMidiState& m = sound_Process.music_midi;
    MusicMidiPlayer* p = m.player;
    if (!m.ready || !p) return -1;
    // A paused song is resumed and a playing one stopped before the cue check; an uncued player is
    // cued from 0 to playEnd.
    if (p->state == MUSIC_MIDI_PAUSED) music_MidiResume();
    if (p->state == MUSIC_MIDI_PLAYING) music_MidiStop();
    if (p->state != MUSIC_MIDI_CUED) {
        int32_t r = music_MidiCue(0, p->playEnd);
        if (r < 0) return r;
    }
    p->state = MUSIC_MIDI_PLAYING;
    if (plat_MidiStreamRestart(p->stream) != PLAT_MIDI_NOERROR) return -1;
    m.countdown = 0;
    m.songStarted = 1;
    // restartMark starts the watchdog interval that MusicMidiPoll checks.
    m.restartMark = Now();
    return 0;
}

int32_t music_MidiStop(void) {
    MusicMidiState& m = sound_Process.music_midi;
    MusicMidiPlayer* p = m.player;
    if (!m.ready || !p) return -1;
    // Outside PLAYING and PAUSED there is nothing to stop; only the stop flag is cleared.
    if (p->state != MUSIC_MIDI_PLAYING && p->state != MUSIC_MIDI_PAUSED) {
        p->flags &= ~(uint32_t)MUSIC_MIDI_STOP_FLAG;
        return 0;
    }
    // STOPPING is set before the device stops, so the callback neither refills returned buffers
    // nor calls the end hook, and closes the stream when the last one comes back.
    p->state = MUSIC_MIDI_STOPPING;
    p->flags |= MUSIC_MIDI_STOP_FLAG;
    p->lastError = plat_MidiStreamStop(p->stream);
    if (p->lastError) {
        p->flags &= ~(uint32_t)MUSIC_MIDI_STOP_FLAG;
        return -1;
    }
    // One look count serves both waits: first for the buffers, then, with 1 ms sleeps, for
    // CloseStream to leave STOPPING, up to 2 * kWaitLooks looks in all.
    int32_t looks = 0;
    while (p->queued > 0 && looks++ < kWaitLooks) WaitLook(0);
    while (p->state == MUSIC_MIDI_STOPPING && looks++ < 2 * kWaitLooks) WaitLook(1);
    m.songStarted = 0;
    m.countdown = 0;
    return 0;
}

int32_t music_MidiLoopCountdown(void) {
    MusicMidiState& m = sound_Process.music_midi;
    MusicMidiPlayer* p = m.player;
    if (!m.ready || !p || !m.songStarted) return -1;
    // Only the call that takes countdown to exactly 0 restarts the stream.
    m.countdown--;
    if (m.countdown == 0) {
        p->state = MUSIC_MIDI_PLAYING;
        plat_MidiStreamRestart(p->stream);
        m.restartMark = Now();
    }
    return 0;
}

int32_t music_MidiPoll(void) {
    MusicMidiState& m = sound_Process.music_midi;
    MusicMidiPlayer* p = m.player;
    if (!p) return 0;
    // Watchdog: restartMark moves on each refill and restart, so a looping song that has not
    // refilled for more than MUSIC_MIDI_WATCHDOG clock units is stopped and played again. The
    // unsigned subtraction stays right across a clock wrap.
    if (p->state == MUSIC_MIDI_PLAYING && m.looping && Now() - m.restartMark > MUSIC_MIDI_WATCHDOG) {
        music_MidiStop();
        music_MidiPlay();
    }
    return 0;
}

void music_MidiStreamProc(PlatMidiStream stream, uint32_t message, uintptr_t instance, uintptr_t param1,
                          uintptr_t param2) {
    // Only done messages that carry a header matter; the player comes from the header's user
    // field.
    if (message != PLAT_MOM_DONE || !param1) return;
    PlatMidiHeader* h = reinterpret_cast<PlatMidiHeader*>(param1);
    MusicMidiPlayer* p = reinterpret_cast<MusicMidiPlayer*>(h->user);
    if (!p) return;
    p->queued--;
    // A reset is draining buffers for a new cue: the buffer goes back unfilled.
    if (p->state == MUSIC_MIDI_RESETTING) {
        ToFreeList(p, h);
        return;
    }
    // After the end buffer is queued, later returns are not refilled; they only drain.
    bool stopping = p->state == MUSIC_MIDI_STOPPING || (p->flags & MUSIC_MIDI_END_QUEUED);
    if (!stopping) {
        int32_t r = music_MidiFillBuffer(&p->song, h, p->endPosition);
        if (r == MUSIC_MIDI_ENDED) p->flags |= MUSIC_MIDI_END_QUEUED;
        if ((r == MUSIC_MIDI_OK || r == MUSIC_MIDI_ENDED) && Send(p, h)) {
            sound_Process.music_midi.restartMark = Now();
            return;
        }
        // Bad track data or a refused send: the song stops. When this was the
        // last buffer out, none is left to come back and close the stream.
        p->state = MUSIC_MIDI_STOPPING;
    }
    // The state is read before CloseStream sets IDLE, to tell a stop from a natural end.
    int32_t was = p->state;
    ToFreeList(p, h);
    plat_MidiOutUnprepareHeader(p->stream, h);
    // Only the last buffer back closes the stream; on a natural end the end hook runs, then a
    // looping song plays again from 0.
    if (p->queued > 0) return;
    CloseStream(p);
    if (was == MUSIC_MIDI_STOPPING) return;
    if (sound_Process.music_midi.endHook) sound_Process.music_midi.endHook();
    if (sound_Process.music_midi.looping) music_MidiPlay();
}
