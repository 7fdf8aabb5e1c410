// A played sample's owner and the end of its playing: the mixer reports a
// sample's end from its own thread, and the owner is released later on the
// main thread, through a routine posted to the main window.
#pragma once
#include <cstdint>

// The record of a sound sample's owner that the deferred routine works on.
struct SndSampleOwner {
    uint8_t playing;                 // cleared when the sample is released
    void* sample;                    // buffer in alternate heap 2
    void (*completion)(uint32_t user);
    uint32_t user;
};

// Posts snd_SampleReleaseCallback on the owner whose handle
// (snd_OwnerHandleAdd) the argument is; the handle is resolved when the
// routine runs. Safe from any thread.
void vid_PostDeferredCall(intptr_t argument);
// The same, in the form handed to the mixer as its message-post hook.
void vid_PostDeferredCallReg(intptr_t argument);
// Releases the owner's sample once no mixer voice plays it any more, and
// calls its completion routine once. An owner already released (playing
// byte clear) is left alone, so a second end report frees nothing twice.
void snd_SampleReleaseCallback(SndSampleOwner* owner);
