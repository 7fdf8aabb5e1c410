// The client's sounds of objects: the engine sources of the player's
// aircraft and of the copies, and the two warning tones of the cockpit.
#include "base/cvar.h"
#include "net/client.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "render/view.h"
#include "base/settings.h"
#include "base/app.h"
#include "base/mem.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/flight_jet.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/mix.h"
#include "sound/snd.h"
#include "sound/sndevent.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"
#include "sim/upcalls.h"

namespace {

// Engine sources of the copies start at about half of FULL_VOLUME; the player's engine volume is
// later set by Client_PlayerEngineSound.
constexpr uint8_t ENGINE_VOLUME = 128;
constexpr uint8_t FULL_VOLUME = 255;
constexpr uint16_t ENGINE_SUBTYPE = 0;          // the engine running
constexpr uint16_t ENGINE_ID = 2;
constexpr int32_t OUT_OF_HEARING = 0x17700000;  // added on every axis outside the cockpit
constexpr int32_t VOLUME_SCALE = 255;           // the sound volume setting at full
// The name of the engine loop in the level's table.
constexpr const char* ENGINE_SOUND_NAME = "ENGINE";

// A source description at the object's place, moving with it.
MixSourceDesc AtObject(const ObjectRecord* o) {
    // Every field the mask does not name stays zero, so callers that add a source fill in sample,
    // radius, pitch and volume themselves, while updates through this description move only the
    // position and velocity of the source `soundSource` names.
    MixSourceDesc d{};
    d.x = (int32_t)o->position.x, d.y = (int32_t)o->position.y, d.z = (int32_t)o->position.z;
    d.vx = o->velocity.x, d.vy = o->velocity.y, d.vz = o->velocity.z;
    d.id = o->soundSource;
    d.updateMask = MIX_UPDATE_POSITION | MIX_UPDATE_VELOCITY;
    return d;
}

// One tone: its looping source (made again when the source table was
// emptied) set to the sound and level, or silent.
void Tone(int32_t n, MixSample* sample, int32_t level, const FixVec3& at) {
    // Example: level 0x21 (33) with the volume setting at 128 gives 33*128/255 = 16; with no
    // sample the tone is silent whatever the level.
    const int32_t volume = sample ? level * settings_Process.app_Settings.SFX_VOLUME / VOLUME_SCALE : 0;
    // The log line is written only when the tone's sample changes, not on each call.
    if (sample != net_Flight.client.Client.toneSample[n]) {
        int32_t which = 0;
        // `which` is the warning's index plus one, so 0 means either no sample or a sample that is
        // not among the warning sounds, and the log then says "off".
        for (int32_t i = 0; i < CLIENT_WARNING_SOUNDS; i++)
            if (sample && net_ClientLevel.client_sound.Client_WarningSounds[i] == sample) which = i + 1;
        plat_SimLog("client", "tone %d %s level=%d", n + 1, which ? Client_WarningSoundNames[which - 1] : "off",
                    sample ? level : 0);
    }
    net_Flight.client.Client.toneSample[n] = sample;
    net_Flight.client.Client.toneLevel[n] = sample ? level : 0;
    // The product can leave 0..255 when the setting or level is out of range, so it is clamped
    // before the narrowing cast.
    const uint8_t v = (uint8_t)(volume < 0 ? 0 : volume > 255 ? 255 : volume);
    // A tone keeps one source for its life: the existing one is reused when mix_SourceSet accepts
    // it, and only a missing or refused source is added anew below.
    if (net_Flight.client.Client.toneSource[n] &&
        mix_SourceSet(net_Flight.client.Client.toneSource[n], (int32_t)MIX_NATURAL_PITCH, v, FULL_VOLUME, sample, nullptr,
                      &at))
        return;
    MixSourceDesc d{};
    d.x = at.x, d.y = at.y, d.z = at.z;
    d.sample = sample;
    d.pitch = (int32_t)MIX_NATURAL_PITCH;
    d.volume = v;
    d.maxVolume = FULL_VOLUME;
    d.radius = CLIENT_SOUND_RADIUS;
    net_Flight.client.Client.toneSource[n] = mix_SourceAdd(&d);
}

bool MissileReady(void) {
    // A negative id means no weapon is selected.
    if (sim_Flight.weapon.weapon_CurrentId < 0 || !(sim_Flight.weapon.weapon_Current.kind & WEAPON_MISSILE)) return false;
    // With the unlimited-stores setting on, the missile counts as ready even with none left.
    return cvar_Get(CVAR_UNLIMITED_STORES) || ord_CountById(sim_Flight.weapon.weapon_CurrentId) > 0;
}

}  // namespace

void Client_LevelSoundsFree(void) {
    // The tones let go of the samples first.
    for (int32_t n = 0; n < 2; n++) {
        // Zeroing the id and sample makes Tone add a fresh source on its next call.
        if (net_Flight.client.Client.toneSource[n]) mix_SourceRemove(net_Flight.client.Client.toneSource[n]);
        net_Flight.client.Client.toneSource[n] = 0;
        net_Flight.client.Client.toneSample[n] = nullptr;
        net_Flight.client.Client.toneLevel[n] = 0;
    }
    // The engine sources let go of the loop too: silent until the next table.
    for (int32_t i = 0; net_ClientLevel.client_sound.Client_EngineSound && i < sound_Process.mix_source.count; i++) {
        if (sound_Process.mix_source.sources[i].sample != net_ClientLevel.client_sound.Client_EngineSound) continue;
        MixSourceDesc d{};
        d.id = sound_Process.mix_source.sources[i].id;
        // The zeroed description's sample is null, so this update detaches the loop from the
        // source while keeping the source itself.
        d.updateMask = MIX_UPDATE_SAMPLE;
        mix_SourceUpdate(&d);
    }
    net_ClientLevel.client_sound.Client_SoundTriggers = nullptr;
    sim_Flight.flight_jet.jet_SoundTable = nullptr;
    // Every block of the table carries its heap id, so the blocks are found
    // in the heap itself, never through the table's own pointers (the heap
    // may have been made anew since).
    if (net_ClientLevel.client_sound.Client_LevelSounds.sounds) snd_StopAllVoices();
    // Freeing the whole id range releases the table's blocks even when its pointers are stale; the
    // reset below then clears the warning and engine sample pointers that pointed into it.
    mem_FreeIdRange(CLIENT_SOUND_HEAP_ID, CLIENT_SOUND_HEAP_ID);
    net_ClientLevel.client_sound = {};
}

void Client_LevelSoundsLoad(void) {
    // Loading always starts from nothing, so a second load replaces the first.
    Client_LevelSoundsFree();
    const char* name = app_ProductRecord.pwfName;
    // Anything but a result of 1 counts as failure, and the level then has no triggers, engine
    // loop or warnings.
    if (!name || sndtrig_LoadEx(name, &net_ClientLevel.client_sound.Client_LevelSounds, CLIENT_SOUND_HEAP_ID) != 1) {
        plat_SimLog("client", "sounds missing %s", name ? name : "");
        return;
    }
    sndtrig_SetMaxInstances(3, &net_ClientLevel.client_sound.Client_LevelSounds);
    sndtrig_SetMinVolume(32, &net_ClientLevel.client_sound.Client_LevelSounds);
    // The flight model and the client share one table, so both see it go when
    // Client_LevelSoundsFree clears them.
    net_ClientLevel.client_sound.Client_SoundTriggers = sim_Flight.flight_jet.jet_SoundTable = &net_ClientLevel.client_sound.Client_LevelSounds;
    net_ClientLevel.client_sound.Client_EngineSound = sndtrig_GetSample(ENGINE_SOUND_NAME, &net_ClientLevel.client_sound.Client_LevelSounds);
    int32_t found = 0;
    // A missing warning sample stays null, and Tone then plays that warning as silence.
    for (int32_t i = 0; i < CLIENT_WARNING_SOUNDS; i++) {
        net_ClientLevel.client_sound.Client_WarningSounds[i] = sndtrig_GetSample(Client_WarningSoundNames[i], &net_ClientLevel.client_sound.Client_LevelSounds);
        if (net_ClientLevel.client_sound.Client_WarningSounds[i]) found++;
    }
    plat_SimLog("client", "sounds %s warnings=%d", name, found);
    // Every event the game fires should sound: a table that leaves one
    // silent says which (once the aircraft type, whose sound types some
    // events carry, is known).
    if (!sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType) return;
    uint16_t rowSounds[WEAPON_TYPES];
    // Each weapon type's sound number becomes a row of the context the check matches events
    // against.
    for (int32_t i = 0; i < WEAPON_TYPES; i++) rowSounds[i] = (uint16_t)weapon_Types[i].soundNumber;
    const SndEventContext context{(uint16_t)sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType,
                                  (uint16_t)sim_Process.plane.plane_CurrentDescriptor.orderSoundType, rowSounds, WEAPON_TYPES};
    snd_EventsCheck(&net_ClientLevel.client_sound.Client_LevelSounds, &context,
                    [](const SndEvent* e, uint16_t type, uint16_t id, void*) {
                        plat_SimLog("client", "sound missing %u %u %u (%s)", (unsigned)type, (unsigned)e->subtype,
                                    (unsigned)id, e->name);
                    },
                    nullptr);
}

int32_t Client_ObjectSoundsStart(ObjectRecord* o) {
    if (!o) return 0;
    // The source is added even when no engine loop is loaded; it then carries a null sample.
    MixSourceDesc d = AtObject(o);
    d.sample = net_ClientLevel.client_sound.Client_EngineSound;
    d.radius = CLIENT_SOUND_RADIUS;
    d.pitch = (int32_t)MIX_NATURAL_PITCH;
    d.volume = ENGINE_VOLUME;
    d.maxVolume = FULL_VOLUME;
    d.flags = MIX_SOURCE_DOPPLER;
    // When mix_SourceAdd returns 0, soundSource stays 0 and Client_ObjectSoundUpdate skips the
    // object.
    o->soundSource = mix_SourceAdd(&d);
    sndtrig_RequestAtObject(o);
    // The engine trigger's pitch is the natural pitch shifted by sndtrig_Random(256) less 0x7F, so
    // copies do not all drone at one pitch.
    sound_Process.sndtrig.pitch = (int32_t)MIX_NATURAL_PITCH + sndtrig_Random(256) - 0x7F;
    sound_Process.sndtrig.type = (uint16_t)sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType;
    sound_Process.sndtrig.subtype = ENGINE_SUBTYPE;
    sound_Process.sndtrig.id = ENGINE_ID;
    const int32_t key = sndtrig_Trigger(&sound_Process.sndtrig, net_ClientLevel.client_sound.Client_SoundTriggers);
    // Non-positive keys from sndtrig_Trigger are reported as 0.
    return key > 0 ? key : 0;
}

void Client_StartObjectSounds(void) {
    ObjectRecord* p = net_Process.client.Client_PlayerObject;
    if (!p) return;
    // Slot 1 holds the trigger's key and slot 0 the mixer source id.
    net_Flight.client.Client.playerSounds[1] = Client_ObjectSoundsStart(p);
    net_Flight.client.Client.playerSounds[0] = p->soundSource;
}

void Client_ObjectSoundUpdate(ObjectRecord* o) {
    if (!o || !o->soundSource) return;
    MixSourceDesc d = AtObject(o);
    d.volume = ENGINE_VOLUME;
    // Bit 0 of the server's status decides audibility: without it the source keeps moving but is
    // muted.
    d.flags = (o->stateFlags & 1) ? MIX_SOURCE_DOPPLER : (uint8_t)(MIX_SOURCE_DOPPLER | MIX_SOURCE_MUTED);
    d.updateMask |= MIX_UPDATE_VOLUME | MIX_UPDATE_FLAGS;
    // A refused update drops the id for good; the copy stays silent until its record is taken
    // afresh.
    if (!mix_SourceUpdate(&d)) o->soundSource = 0;
}

void Client_PlayerEngineSound(int32_t volume, int32_t pitch) {
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!o || !o->soundSource) return;
    MixSourceDesc d = AtObject(o);
    // Setting the sample on every call reattaches the loop after a level's sounds were freed and
    // loaded again.
    d.sample = net_ClientLevel.client_sound.Client_EngineSound;  // the loop of the table loaded now
    d.volume = (uint8_t)(volume < 0 ? 0 : volume > 255 ? 255 : volume);
    d.pitch = pitch;
    d.updateMask |= MIX_UPDATE_SAMPLE | MIX_UPDATE_VOLUME | MIX_UPDATE_PITCH;
    mix_SourceUpdate(&d);
}

void Client_PlayerEngineState(uint8_t state) {
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!o || !o->soundSource) return;
    MixSourceDesc d{};
    d.id = o->soundSource;
    // The flags are replaced as a whole, so the state must carry the Doppler bit if it is wanted.
    d.flags = state;
    d.updateMask = MIX_UPDATE_FLAGS;
    mix_SourceUpdate(&d);
}

void Client_OwnSoundsAtEye(const FixVec3& eye) {
    // Outside the cockpit view the player's sources stay at the aircraft.
    if (!(view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS)) return;
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    if (p && p->soundSource) mix_SourceSetPosition(p->soundSource, &eye, nullptr);
    for (int32_t n = 0; n < 2; n++)
        if (net_Flight.client.Client.toneSource[n])
            mix_SourceSetPosition(net_Flight.client.Client.toneSource[n], &eye, nullptr);
}

void Client_WarningTones(void) {
    // Tones are refreshed every fourth client frame only.
    if ((net_Flight.client.Client.frame & 3) != 0) return;
    FixVec3 at{(int32_t)view_State.position.x, (int32_t)view_State.position.y, (int32_t)view_State.position.z};
    if (!(view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS)) {
        // Unsigned addition lets the offset wrap instead of overflowing, pushing the tones out of
        // hearing while keeping their sources alive.
        at.x = (int32_t)((uint32_t)at.x + OUT_OF_HEARING);
        at.y = (int32_t)((uint32_t)at.y + OUT_OF_HEARING);
        at.z = (int32_t)((uint32_t)at.z + OUT_OF_HEARING);
    }
    MixSample* first = nullptr;
    int32_t firstLevel = 0;
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    // A destroyed or absent player aircraft sounds no threat tone.
    if (p && p->hitPoints != 0) {
        // Bits 0 and 1 share the first warning sound and take precedence over bit 2.
        if (net_Flight.client.Client.warning & 0x03)
            first = net_ClientLevel.client_sound.Client_WarningSounds[0], firstLevel = 0x21;
        else if (net_Flight.client.Client.warning & 0x04)
            first = net_ClientLevel.client_sound.Client_WarningSounds[1], firstLevel = 0x21;
    }
    MixSample* second = nullptr;
    int32_t secondLevel = 0;
    if (MissileReady()) {
        // Aim mode 2 wins over the infrared tone; a ready missile of neither kind leaves the
        // second tone silent.
        if (net_Process.client.Client_AimMode == 2)
            second = net_ClientLevel.client_sound.Client_WarningSounds[2], secondLevel = 0xD2;
        else if (sim_Flight.weapon.weapon_Current.kind & WEAPON_IR_MISSILE)
            second = net_ClientLevel.client_sound.Client_WarningSounds[3], secondLevel = 0xC3;
    }
    // Both tones are set each refresh, so a cleared condition silences its tone at the next
    // refresh.
    Tone(0, first, firstLevel, at);
    Tone(1, second, secondLevel, at);
}
