// The deferred release of a played sample's owner: see sample_release.h.
#include "sound/sample_release.h"

#include "base/app.h"
#include "base/mem.h"
#include "sound/snd.h"

namespace {

void PostedSampleRelease(intptr_t argument) {
    // The mixer's end word holds 32 bits: owners travel as handles.
    if (argument <= 0 || argument > 0x7FFFFFFF) return;
    snd_SampleReleaseCallback(snd_OwnerFromHandle((uint32_t)argument));
}

}  // namespace

void vid_PostDeferredCall(intptr_t argument) { app_PostRoutine(PostedSampleRelease, argument); }

void vid_PostDeferredCallReg(intptr_t argument) { vid_PostDeferredCall(argument); }

void snd_SampleReleaseCallback(SndSampleOwner* owner) {
    if (!owner || !owner->playing) return;
    if (snd_CountSampleVoices(owner->sample) != 0) return;
    owner->playing = 0;
    mem_FreeInHeap2(owner->sample);
    owner->sample = nullptr;
    if (void (*done)(uint32_t) = owner->completion) {
        owner->completion = nullptr;
        done(owner->user);
    }
}
