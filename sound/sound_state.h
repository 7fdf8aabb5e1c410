// The sound room's state: one record for the program's run, whose members
// are its modules' records. Every piece of the room's state lives as long
// as the program: the modules put their own member back where sound output
// opens and closes (mix_Init, snd_Shutdown, speech_Init and speech_Shutdown),
// never by assigning the room's record as a whole, which the mixer's thread
// reads while it runs.
//
// The module headers hold the records' types; the sources that read a record
// include this header.
#pragma once
#include <atomic>
#include <cstdint>

#include "sound/mix.h"
#include "sound/music.h"
#include "sound/snd.h"
#include "sound/sndtrig.h"
#include "sound/speech.h"

struct SoundProcess {
    SndTrigListener listener;
    MixProcess mix;
    MixSourceTable mix_source;
    MusicCdState music_cd;
    MusicMidiState music_midi;
    MusicScriptMachine music_script;
    MusicStreamState music_stream;
    SndProcess snd;
    SndTrigEvent sndtrig;
    SpeechState speech;
};
extern SoundProcess sound_Process;
