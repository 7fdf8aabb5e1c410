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

// The modules' records, by their own names.
inline SndTrigListener& sndtrig_Listener = sound_Process.listener;
inline MixProcess& mix_Process = sound_Process.mix;
inline MixSourceTable& mix_SourceTable = sound_Process.mix_source;
inline MusicCdState& music_Cd = sound_Process.music_cd;
inline MusicMidiState& music_Midi = sound_Process.music_midi;
inline MusicScriptMachine& music_Script = sound_Process.music_script;
inline MusicStreamState& music_Stream = sound_Process.music_stream;
inline SndProcess& snd_Process = sound_Process.snd;
inline SndTrigEvent& sndtrig_Event = sound_Process.sndtrig;
inline SpeechState& speech_State = sound_Process.speech;

// Names kept for the rooms that still read them by name.
inline std::atomic<uint8_t>& mix_OutputSilence = mix_Process.mix_OutputSilence;
inline int32_t& snd_Running = snd_Process.snd_Running;
