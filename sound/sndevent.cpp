// The game's sound events and the check of a trigger table against them.
#include "sound/sndevent.h"

#include "sound/sndtrig.h"

namespace {

constexpr SndEventType F = SND_EVENT_TYPE_FIXED, A = SND_EVENT_TYPE_AIRCRAFT, O = SND_EVENT_TYPE_ORDERS;
constexpr SndEventId ID = SND_EVENT_ID_FIXED, ROW = SND_EVENT_ID_ROW_SOUND, INDEX = SND_EVENT_ID_ROW_INDEX;

// The sounds the game asks for: a table, not state.
const SndEvent snd_Events[] = {
    // The engine: running and stopped, the afterburner lit and out, a
    // flame-out.
    {"engine running", A, 0, 0, ID, 2},
    {"engine stopped", A, 0, 0x13, ID, 2},
    {"afterburner lit", A, 0, 0, ID, 0x4A},
    {"afterburner out", A, 0, 0x13, ID, 0x4A},
    {"flame-out", A, 0, 0x0D, ID, 0x48},
    // The player's aircraft meets the ground or another aircraft, or is
    // blown up; the ejection and the pilot's parachute.
    {"touchdown", A, 0, 4, ID, 0},
    {"aircraft destroyed", A, 0, 1, ID, 0},
    {"crash on land", A, 0, 1, ID, 0x11},
    {"crash into water", A, 0, 1, ID, 0x12},
    {"air explosion and mid-air collision", A, 0, 2, ID, 0},
    {"ejection", A, 0, 9, ID, 0},
    {"parachute", F, 10, 5, ID, 0},
    {"system newly damaged", A, 0, 0x0B, ID, 0x13},
    // The server's explosion events.
    {"ground explosion", F, 2, 5, ID, 7},
    {"bomb explosion", F, 16, 5, ID, 7},
    {"store blast", F, 17, 5, ID, 7},
    {"wide blast", F, 21, 5, ID, 7},
    {"flak burst", F, 7, 2, ID, 0},
    {"remote bullet, flagged", F, 4, 0, ID, 6},
    {"remote bullet", F, 9, 12, ID, 33},
    // Text events with a sound kind.
    {"text, kind 1", F, 3, 6, ID, 0},
    {"text, kind 2", A, 0, 7, ID, 11},
    {"text, kind 3", A, 0, 8, ID, 11},
    // The player's weapons, for every row: firing (first and repeated),
    // after firing, the missile's motor, jettison and the released store,
    // and a hit on the player by the row's rounds or missile.
    {"firing", A, 0, 14, ROW, 0},
    {"firing again", A, 0, 15, ROW, 0},
    {"after firing", A, 0, 12, ROW, 0},
    {"missile motor", A, 0, 20, ROW, 0},
    {"released store", A, 0, 16, ROW, 0},
    {"jettison", A, 0, 16, INDEX, 0},
    {"hit on the player", A, 0, 3, ROW, 0},
    {"flare released", A, 0, 0, ID, 8},
    {"chaff released", A, 0, 0, ID, 9},
    // The cockpit's voice cues.
    {"cue: flares released", F, 14, 11, ID, 8},
    {"cue: chaff released", F, 14, 11, ID, 9},
    {"cue: countermeasures released", F, 14, 11, ID, 75},
    {"cue: aircraft flag warning", F, 14, 11, ID, 13},
    {"cue: store empty", F, 14, 11, ID, 76},
    {"cue: system failed", F, 14, 11, ID, 77},
    {"cue: low fuel", F, 14, 11, ID, 14},
    {"cue: caution, gear or overspeed", F, 14, 11, ID, 78},
    {"cue: flight warning", F, 14, 11, ID, 12},
    // The wingman's answers to the ten orders.
    {"wingman: order 0", O, 0, 0x0B, ID, 0x14},
    {"wingman: order 1", O, 0, 0x0B, ID, 0x15},
    {"wingman: order 2", O, 0, 0x0B, ID, 0x16},
    {"wingman: order 3", O, 0, 0x0B, ID, 0x17},
    {"wingman: order 4", O, 0, 0x0B, ID, 0x18},
    {"wingman: order 5", O, 0, 0x0B, ID, 0x19},
    {"wingman: order 6", O, 0, 0x0B, ID, 0x1B},
    {"wingman: order 7", O, 0, 0x0B, ID, 0x1A},
    {"wingman: order 8", O, 0, 0x0B, ID, 0x49},
    {"wingman: order 9", O, 0, 0x0B, ID, 0x1C},
};
const int32_t snd_EventCount = (int32_t)(sizeof snd_Events / sizeof snd_Events[0]);

// Whether the trigger table plays the event: its first matching trigger
// (the one sndtrig_Trigger takes) names a sound with data, or a set with a
// member in some layer.
bool Plays(const SndTrigFile* t, uint16_t type, uint16_t subtype, uint16_t id) {
    if (!t->triggers) return false;
    for (uint32_t i = 0; i < t->triggerCount; i++) {
        const SndTrigTrigger& g = t->triggers[i];
        if (g.type != type || g.subtype != subtype || g.id != id) continue;
        if (!g.isSet) return t->sounds && g.index < t->soundCount && t->sounds[g.index].size > 0;
        if (!t->sets || g.index >= t->setCount) return false;
        const SndTrigSet& s = t->sets[g.index];
        for (uint32_t l = 0; s.layers && l < s.layerCount; l++)
            if (s.layers[l].memberCount > 0) return true;
        return false;
    }
    return false;
}

}  // namespace

int32_t snd_EventsCheck(const SndTrigFile* table, const SndEventContext* context,
                        void (*missing)(const SndEvent* event, uint16_t type, uint16_t id, void* user),
                        void* user) {
    if (!table || !context) return 0;
    int32_t gaps = 0;
    for (int32_t e = 0; e < snd_EventCount; e++) {
        const SndEvent& ev = snd_Events[e];
        const uint16_t type = ev.typeFrom == SND_EVENT_TYPE_AIRCRAFT ? context->aircraftType
                              : ev.typeFrom == SND_EVENT_TYPE_ORDERS ? context->ordersType
                                                                     : ev.type;
        const int32_t rows = ev.idFrom == SND_EVENT_ID_FIXED ? 1 : (context->rowSounds ? context->rows : 0);
        for (int32_t r = 0; r < rows; r++) {
            const uint16_t id = ev.idFrom == SND_EVENT_ID_ROW_SOUND   ? context->rowSounds[r]
                                : ev.idFrom == SND_EVENT_ID_ROW_INDEX ? (uint16_t)r
                                                                      : ev.id;
            if (Plays(table, type, ev.subtype, id)) continue;
            gaps++;
            if (missing) missing(&ev, type, id, user);
        }
    }
    return gaps;
}
