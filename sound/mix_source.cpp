// Positional sound sources: the table, the listener and the passes that
// hand the mixer's source voices to the loudest audible sources.
#include <cmath>
#include <cstring>

#include "sound/mix.h"
#include "sound/sound_state.h"

namespace {

// Every routine of this file reads and writes this one table. Only the main thread uses it, so
// nothing in it is atomic.
MixSourceTable& T = sound_Process.mix_source;

// Loudness falls by one for every 2048 units of distance. Distances 0..2047 give 255, 522240 and
// beyond give 0, and a negative distance gives 255.
int32_t DefaultAttenuation(int32_t distance) {
    int32_t d = distance >> 11;
    return 255 - (d < 0 ? 0 : d > 255 ? 255 : d);
}

// Without a camera there is no frame to turn the offset into: ahead.
int32_t DefaultDirection(int32_t, int32_t, int32_t, int32_t) { return 0; }

// Subtracting as unsigned lets the offset wrap instead of overflowing. For example, position
// 0x7FFFFFFF minus listener -1 gives INT32_MIN.
int32_t Offset(int32_t position, int32_t listener) { return (int32_t)((uint32_t)position - (uint32_t)listener); }

// A negative offset's size is taken as its ones' complement.
uint32_t Magnitude(int32_t d) { return d < 0 ? (uint32_t)~d : (uint32_t)d; }

// Largest plus 5/16 of the other two.
uint64_t ApproxDistance(uint32_t a, uint32_t b, uint32_t c) {
    // The strict comparisons let the earlier axis stay largest on a tie. Example: 100, 100, 100
    // gives 100 + (5*200 >> 4) = 162 against a true 173. The 64-bit sum of the two smaller axes
    // cannot wrap.
    uint32_t big = a, s1 = b, s2 = c;
    if (b > big) big = b, s1 = a, s2 = c;
    if (c > big) big = c, s1 = a, s2 = b;
    return big + ((5 * ((uint64_t)s1 + s2)) >> 4);
}

// Clamps to INT32_MAX so a distance always fits the int32 fields and the routines' parameters.
int32_t Saturate(uint64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)v; }

// Must run again after the source or the listener moves. The direction routine also receives the
// approximate distance, saturated.
void Direction(SndSource& s) {
    int32_t dx = Offset(s.x, T.listenerX), dy = Offset(s.y, T.listenerY), dz = Offset(s.z, T.listenerZ);
    int32_t d = Saturate(ApproxDistance(Magnitude(dx), Magnitude(dy), Magnitude(dz)));
    s.direction = (uint8_t)T.direction(dx, dy, dz, d);
}

// Id 0 never matches: ids start at 2, and a removed slot is zeroed.
SndSource* Find(int32_t id) {
    if (id == 0) return nullptr;
    for (int32_t i = 0; i < T.count; i++)
        if (T.sources[i].id == id) return &T.sources[i];
    return nullptr;
}

// Euclidean, rounded to the nearest integer (halves to even).
double Distance(int32_t dx, int32_t dy, int32_t dz) {
    // Squares of int32 offsets can reach 2^62 each, so the sum of three would overflow int64.
    // Doubles do not overflow here.
    return std::nearbyint(std::sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz));
}

// Compares the distance now with the distance after one more step of both the source's velocity
// and the listener's motion. Growing distance lowers the pitch. Example: a delta of 6400 gives
// step 1100 and factor 64436, so a pitch of 0x10000 targets 64436. The factor never drops below a
// quarter, but it has no upper bound.
int32_t DopplerPitch(SndSource& s) {
    double d1 = Distance(Offset(s.x, T.listenerX), Offset(s.y, T.listenerY), Offset(s.z, T.listenerZ));
    int32_t nx = (int32_t)((uint32_t)s.x + (uint32_t)s.vx), ny = (int32_t)((uint32_t)s.y + (uint32_t)s.vy),
            nz = (int32_t)((uint32_t)s.z + (uint32_t)s.vz);
    int32_t lx = (int32_t)((uint32_t)T.listenerX + (uint32_t)T.motionX),
            ly = (int32_t)((uint32_t)T.listenerY + (uint32_t)T.motionY),
            lz = (int32_t)((uint32_t)T.listenerZ + (uint32_t)T.motionZ);
    double d2 = Distance(Offset(nx, lx), Offset(ny, ly), Offset(nz, lz));
    int64_t delta = (int64_t)(d2 - d1);
    int64_t scaled = delta * 11;
    // Rounds toward minus infinity: scaled -1 gives step -1, not 0.
    int64_t step = scaled >= 0 ? scaled / 64 : -((-scaled + 63) / 64);  // floor
    int64_t factor = 0x10000 - step;
    if (factor < 0x4000) factor = 0x4000;
    int64_t target = ((int64_t)s.pitch * factor) >> 16;
    // A quarter of the old value is kept. Example: target 0x10000 and smoothed 0x8000 give 0xE000.
    int64_t smoothed = (3 * target + s.smoothedPitch) >> 2;
    if (smoothed > 0x7FFFFFFF) smoothed = 0x7FFFFFFF;
    if (smoothed < INT32_MIN) smoothed = INT32_MIN;
    s.smoothedPitch = (int32_t)smoothed;
    return s.smoothedPitch;
}

// Collects at most 64 sources in table order, so later sources are passed over once the list is
// full, however loud they are. Keeps only sources that have a sample, are not muted, lie within
// their radius on every axis and by approximate distance, and reach a loudness of 8. Then sorts
// the list loudest first.
void Audibility(void) {
    T.audibleCount = 0;
    for (int32_t i = 0; i < T.count && T.audibleCount < MIX_SOURCE_AUDIBLE; i++) {
        SndSource& s = T.sources[i];
        if (!s.sample || (s.flags & MIX_SOURCE_MUTED)) continue;
        uint32_t ax = Magnitude(Offset(s.x, T.listenerX)), ay = Magnitude(Offset(s.y, T.listenerY)),
                 az = Magnitude(Offset(s.z, T.listenerZ));
        int64_t radius = s.radius;
        // Radius is widened to 64 bits so it compares correctly with magnitudes above INT32_MAX. A
        // negative radius rejects the source.
        if ((int64_t)ax > radius || (int64_t)ay > radius || (int64_t)az > radius) continue;
        uint64_t d = ApproxDistance(ax, ay, az);
        if ((int64_t)d > radius) continue;
        s.distance = Saturate(d);
        // Values beyond a byte count as full (or none): a near source must
        // not fall silent because its factor reached 256.
        int32_t factor = T.attenuation(s.distance);
        factor = factor < 0 ? 0 : factor > 255 ? 255 : factor;
        // Example: volume 200 with factor 255 gives 51000 >> 8 = 199, before the cap at maxVolume.
        int32_t loudness = (s.volume * factor) >> 8;
        if (loudness > s.maxVolume) loudness = s.maxVolume;
        // A skipped source keeps its previous loudness byte.
        if (loudness < 8) continue;
        s.loudness = (uint8_t)loudness;
        T.audible[T.audibleCount++] = {i, loudness};
    }
    int32_t n = T.audibleCount;
    if (n < 3) return;
    int32_t gap = 1;
    while (3 * gap + 1 < n) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3)
        for (int32_t i = gap; i < n; i++) {
            MixAudible a = T.audible[i];
            int32_t j = i;
            for (; j >= gap && T.audible[j - gap].loudness < a.loudness; j -= gap) T.audible[j] = T.audible[j - gap];
            T.audible[j] = a;
        }
}

}  // namespace

// Clears the whole table, including sources, the id counter and voice ownership. Voices playing
// for earlier sources are not stopped here.
void mix_SourcesInit(int32_t firstVoice, int32_t voiceCount, MixAttenuationFn attenuation,
                     MixDirectionFn direction, MixStartFn start) {
    memset(&T, 0, sizeof T);
    if (voiceCount < 0) voiceCount = 0;
    if (voiceCount > MIX_SOURCE_VOICES) voiceCount = MIX_SOURCE_VOICES;
    // Voices beyond the mixer's are none.
    if (firstVoice < 0 || firstVoice >= MIX_VOICES) voiceCount = 0;
    else if (firstVoice + voiceCount > MIX_VOICES) voiceCount = MIX_VOICES - firstVoice;
    T.firstVoice = firstVoice;
    T.voiceCount = voiceCount;
    // The first add pre-increments, so ids start at 2. That leaves 0 (free) and -1 (restart)
    // unambiguous in voices[].
    T.idCounter = 1;
    // Both routines are called without a null check, so they are never left null.
    T.attenuation = attenuation ? attenuation : DefaultAttenuation;
    T.direction = direction ? direction : DefaultDirection;
    T.start = start;
}

int32_t mix_SourceAdd(MixSourceDesc* d) {
    if (!d || T.count >= MIX_SOURCES) return 0;
    // A null direction routine means the table is still all zero, because init never ran. This
    // gives the table no voices and the default routines before Direction is called.
    if (!T.direction) mix_SourcesInit(0, 0, nullptr, nullptr, nullptr);
    SndSource& s = T.sources[T.count];
    s = SndSource{};
    s.user = d->user;
    s.sample = d->sample;
    s.x = d->x, s.y = d->y, s.z = d->z;
    s.vx = d->vx, s.vy = d->vy, s.vz = d->vz;
    s.radius = d->radius;
    // Doppler smoothing begins from the given pitch.
    s.pitch = s.smoothedPitch = d->pitch;
    s.flags = d->flags;
    s.volume = d->volume;
    s.maxVolume = d->maxVolume;
    Direction(s);
    s.id = d->id = ++T.idCounter;
    T.count++;
    return s.id;
}

int32_t mix_SourceAddSilent(uint8_t flags, int32_t user, int32_t radius, const FixVec3* position,
                            const FixVec3* velocity) {
    MixSourceDesc d = {};
    d.flags = flags;
    d.user = user;
    d.radius = radius;
    if (position) d.x = position->x, d.y = position->y, d.z = position->z;
    if (velocity) d.vx = velocity->x, d.vy = velocity->y, d.vz = velocity->z;
    return mix_SourceAdd(&d);
}

int32_t mix_SourceUpdate(const MixSourceDesc* d) {
    SndSource* s = d ? Find(d->id) : nullptr;
    if (!s) return 0;
    uint8_t m = d->updateMask;
    if (m & MIX_UPDATE_POSITION) s->x = d->x, s->y = d->y, s->z = d->z;
    if (m & MIX_UPDATE_VELOCITY) s->vx = d->vx, s->vy = d->vy, s->vz = d->vz;
    // Only a sample that actually changed marks the source's voices for restart.
    if ((m & MIX_UPDATE_SAMPLE) && d->sample != s->sample) {
        s->sample = d->sample;
        // Its voice starts again with the new sample at the next pass.
        for (int32_t v = 0; v < T.voiceCount; v++)
            if (T.voices[v] == s->id) T.voices[v] = -1;
    }
    if (m & MIX_UPDATE_RADIUS) s->radius = d->radius;
    if (m & MIX_UPDATE_PITCH) s->pitch = s->smoothedPitch = d->pitch;
    if (m & MIX_UPDATE_VOLUME) s->volume = d->volume;
    if (m & MIX_UPDATE_MAX_VOLUME) s->maxVolume = d->maxVolume;
    if (m & MIX_UPDATE_FLAGS) s->flags = d->flags;
    // Runs last so it sees the new position. Velocity and flags do not affect direction.
    if (m & MIX_UPDATE_POSITION) Direction(*s);
    return s->id;
}

int32_t mix_SourceSet(int32_t id, int32_t pitch, uint8_t volume, uint8_t maxVolume, MixSample* sample,
                      const FixVec3* velocity, const FixVec3* position) {
    SndSource* s = Find(id);
    if (!s) return 0;
    s->pitch = s->smoothedPitch = pitch;
    s->volume = volume;
    s->maxVolume = maxVolume;
    s->sample = sample;
    if (velocity) s->vx = velocity->x, s->vy = velocity->y, s->vz = velocity->z;
    if (position) s->x = position->x, s->y = position->y, s->z = position->z;
    Direction(*s);
    // The next assignment pass sets the loudness again if the source is audible.
    s->loudness = 0;
    return id;
}

int32_t mix_SourceSetPosition(int32_t id, const FixVec3* position, const FixVec3* velocity) {
    SndSource* s = Find(id);
    if (!s) return 0;
    if (position) s->x = position->x, s->y = position->y, s->z = position->z;
    if (velocity) s->vx = velocity->x, s->vy = velocity->y, s->vz = velocity->z;
    Direction(*s);
    return id;
}

int32_t mix_SourceRemove(int32_t id) {
    SndSource* s = Find(id);
    if (!s) return 0;
    *s = T.sources[--T.count];
    T.sources[T.count] = SndSource{};
    return id;
}

void mix_SourcesListener(const FixVec3* position, const FixVec3* motion) {
    if (!position) return;
    if (motion) {
        T.motionX = motion->x, T.motionY = motion->y, T.motionZ = motion->z;
    } else {
        // Motion must be taken before the listener's position is overwritten below.
        T.motionX = Offset(position->x, T.listenerX);
        T.motionY = Offset(position->y, T.listenerY);
        T.motionZ = Offset(position->z, T.listenerZ);
    }
    T.listenerX = position->x, T.listenerY = position->y, T.listenerZ = position->z;
    for (int32_t i = 0; i < T.count; i++) {
        SndSource& s = T.sources[i];
        if (!(s.flags & MIX_SOURCE_MOVES)) continue;
        // Wraps like Offset does, so a long-moving source never overflows.
        s.x = (int32_t)((uint32_t)s.x + (uint32_t)s.vx);
        s.y = (int32_t)((uint32_t)s.y + (uint32_t)s.vy);
        s.z = (int32_t)((uint32_t)s.z + (uint32_t)s.vz);
    }
    // Runs on the 4th, 8th, 12th call, and so on.
    if (++T.updateCounter % 4 == 0) mix_SourcesAssign();
}

void mix_SourcesAssign(void) {
    if (!T.attenuation) return;  // never initialised
    Audibility();
    // First pass: each held voice looks for its source among the audible ones, searching from the
    // quiet end.
    for (int32_t v = T.voiceCount - 1; v >= 0; v--) {
        int32_t id = T.voices[v];
        if (id == 0) continue;
        int32_t found = -1;
        // An id of -1 skips the search, so the voice is stopped and freed. The second loop can
        // then restart the source there with its new sample in the same pass.
        for (int32_t k = T.audibleCount - 1; k >= 0 && id != -1; k--)
            if (T.audible[k].source >= 0 && T.sources[T.audible[k].source].id == id) {
                found = k;
                break;
            }
        if (found < 0) {
            mix_VoiceStopOn(T.firstVoice + v);
            T.voices[v] = 0;
            continue;
        }
        SndSource& s = T.sources[T.audible[found].source];
        // Marks the source as served so the second loop does not give it another voice.
        T.audible[found].source = -1;
        Direction(s);
        int32_t pitch = (s.flags & MIX_SOURCE_DOPPLER) ? DopplerPitch(s) : s.pitch;
        // The voice keeps looping its sample; only its pan, loudness and pitch change.
        mix_VoiceUpdateOn(T.firstVoice + v, s.direction, s.loudness, pitch);
    }
    // Goes loudest first, so the loudest unserved sources get the free voices, highest voice index
    // first.
    for (int32_t k = 0; k < T.audibleCount; k++) {
        if (T.audible[k].source < 0) continue;
        int32_t slot = -1;
        for (int32_t v = T.voiceCount - 1; v >= 0 && slot < 0; v--)
            if (T.voices[v] == 0) slot = v;
        if (slot < 0) continue;
        SndSource& s = T.sources[T.audible[k].source];
        // The notification is sent even when the chain below fails.
        if ((s.flags & MIX_SOURCE_NOTIFY) && T.start) T.start(1, s.user, s.id);
        // The voice is recorded only when a key comes back. Otherwise the slot stays free and is
        // tried again on the next pass.
        if (mix_VoiceChain(T.firstVoice + slot, s.sample, s.direction, s.loudness, s.smoothedPitch))
            T.voices[slot] = s.id;
    }
}
