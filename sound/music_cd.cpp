// The CD-audio player: plays one track and plays it again once it has
// ended. Nothing in the program opens the device, so the pump finds it idle.
#include "base/runner.h"
#include "sound/music.h"
#include "sound/sound_state.h"

namespace {
// Reads the runner's clock with acquire ordering; endTime and trackLength below are counted in the
// same units.
uint32_t Now(void) { return runner_Process.app_ClockHigh.load(std::memory_order_acquire); }
}  // namespace

int32_t music_CdTrackLength(int32_t track, int32_t* minutes, int32_t* seconds, int32_t* frames) {
    if (!sound_Process.music_cd.open) return 0;
    uint32_t msf = 0;
    if (plat_CdTrackLength(sound_Process.music_cd.device, track, &msf) != PLAT_CD_NOERROR) return 0;
    // The platform packs the length with minutes in the low byte, seconds in the next and frames
    // in the third; each out pointer may be null to skip that part.
    if (minutes) *minutes = (int32_t)(msf & 0xFF);
    if (seconds) *seconds = (int32_t)((msf >> 8) & 0xFF);
    if (frames) *frames = (int32_t)((msf >> 16) & 0xFF);
    return 1;
}

void music_CdStop(void) {
    if (!sound_Process.music_cd.open) return;
    plat_CdStop(sound_Process.music_cd.device);
    sound_Process.music_cd.playing = 0;
}

int32_t music_CdPlayTrack(int32_t track, int32_t repeat) {
    if (!sound_Process.music_cd.open) return 0;
    // A track still marked playing is stopped before the new request, so playing is clear if any
    // later step fails.
    if (sound_Process.music_cd.playing) music_CdStop();
    int32_t m = 0, s = 0, f = 0;
    if (!music_CdTrackLength(track, &m, &s, &f)) return 0;
    sound_Process.music_cd.repeat = repeat;
    sound_Process.music_cd.track = track;
    uint32_t t = (uint32_t)track & 0xFF;
    // The end value uses the start's layout: track in the low byte, then the length's minutes,
    // seconds and frames, so play runs from the start of the track to its length.
    uint32_t to = t | ((uint32_t)m << 8) | ((uint32_t)s << 16) | ((uint32_t)f << 24);
    if (plat_CdPlay(sound_Process.music_cd.device, t, to) != PLAT_CD_NOERROR) return 0;
    sound_Process.music_cd.playing = 1;
    // One second more than the track, in clock units.
    sound_Process.music_cd.trackLength = (uint32_t)((60 * m + s + 1) * 120 + f + f / 2);
    sound_Process.music_cd.endTime = Now() + sound_Process.music_cd.trackLength;
    return 1;
}

void music_CdTrackPump(void) {
    // The comparison is strict, so the pump first acts on a clock reading past endTime.
    if (!sound_Process.music_cd.repeat || !sound_Process.music_cd.playing || !(sound_Process.music_cd.endTime < Now())) return;
    if (sound_Process.music_cd.trackEndHook) sound_Process.music_cd.trackEndHook(sound_Process.music_cd.track);
    // repeat is read again after the hook, so a hook that clears it stops the replay.
    if (sound_Process.music_cd.repeat) music_CdPlayTrack(sound_Process.music_cd.track, sound_Process.music_cd.repeat);
}
