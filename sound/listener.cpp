// Positional sound requests: the distance, volume and direction of a sound
// at a world position, measured from the listener the renderer's view sets.
#include "sound/sndtrig.h"
#include "sound/sound_state.h"

namespace {

// Used as the listener's position while sound_Process.listener.position is null, so distances are
// then measured from zero.
const FixWorldPos kOrigin = {0, 0, 0};

const FixWorldPos& ListenerPosition(void) { return sound_Process.listener.position ? *sound_Process.listener.position : kOrigin; }

}  // namespace

// Returns 0 for a null position; otherwise the exact length fix_LengthExact gives for the offset
// from the listener.
int32_t view_ListenerDistance(const FixWorldPos* position) {
    if (!position) return 0;
    // World coordinates wrap: the offset is the shorter way round.
    const FixWorldPos& l = ListenerPosition();
    FixVec3 offset = {(int32_t)(position->x - l.x), (int32_t)(position->y - l.y), (int32_t)(position->z - l.z)};
    return fix_LengthExact(&offset);
}

// Returns 0 when the sound is within 0x10000 of the listener. The offset is divided by 8, and with
// no listener rotation a block built from three zero angles is loaded with fix_TrigToDouble
// instead, before fix_RotateAll turns v in place.
int32_t sndtrig_ListenerDirection(int32_t dx, int32_t dy, int32_t dz, int32_t distance) {
    if (distance < 0x10000) return 0;
    FixVec3 v = {dx / 8, dy / 8, dz / 8};
    FixSinCosBlock unturned;
    if (!sound_Process.listener.rotation) fix_SinCosAngles(0, 0, 0, &unturned);
    fix_TrigToDouble(sound_Process.listener.rotation ? sound_Process.listener.rotation : &unturned);
    fix_RotateAll(&v, &v);
    // The angle is taken of x against the negated z, negated in unsigned arithmetic so INT32_MIN
    // cannot overflow; shifting the unsigned angle right by 17 keeps its top 15 bits.
    return (int32_t)((uint32_t)fix_Atan2(v.x, (int32_t)(0u - (uint32_t)v.z)) >> 17);
}

void sndtrig_RequestAtPosition(const FixWorldPos* position) {
    if (!position) return;
    const FixWorldPos& l = ListenerPosition();
    int32_t d = view_ListenerDistance(position);
    SndTrigEvent& ev = sound_Process.sndtrig;
    // Scaled by 16 in unsigned arithmetic, so a large distance wraps instead of overflowing a
    // signed value.
    ev.distance = (int32_t)((uint32_t)d * 16u);
    // Volume drops by one per 0x20000 of distance: d = 0x1000000 gives 255 - 128 = 127, and from
    // 0x1FE0000 on the volume is 0.
    int32_t volume = 255 - (d >> 17);
    ev.volume = volume < 0 ? 0 : volume;
    // Sounds closer than 0x10000 get pan 0, the value sndtrig_ListenerDirection returns for them
    // too.
    ev.pan = d < 0x10000 ? 0
                         : sndtrig_ListenerDirection((int32_t)(position->x - l.x), (int32_t)(position->y - l.y),
                                                     (int32_t)(position->z - l.z), d);
    ev.pitch = 0;
    ev.voice = -1;
    ev.flags = 0;
    ev.completion = nullptr;
}
