// The voice cue scan and the warning lights.
#include "cockpit/avion_cue.h"

#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "cockpit/avion.h"
#include "render/view.h"
#include "base/runner.h"
#include "sim/flight_jet.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/mix.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"

// The flight's cue state and warning lights; avion_CuesReset clears all of it and
// avion_CueSystemsReset clears only the copy of the systems words.
AvionCueFlight avion_cue_Flight;
LIFE_RECORD(LIFE_FLIGHT, avion_cue_Flight)
LIFE_RESET(LIFE_FLIGHT, avion_CuesReset, "avion_cue")

namespace {

// One cue: the sound trigger id that avion_CuePlay sends and the warning-light bits it ORs in. Row
// 0 is unused, so cue numbers index the table directly.
struct CueRow {
    uint16_t trigger;
    int32_t light;
};
// By cue number 1..9.
const CueRow kCues[10] = {{0, 0}, {8, 0}, {9, 0}, {75, 0}, {13, 0}, {76, 0}, {77, 4}, {14, 0}, {78, 2}, {12, 1}};

// A slot waits to be spoken unless it holds 0 (idle) or 2 (played).
bool Pending(uint8_t slot) { return slot != 0 && slot != 2; }

// System indices treated as cautions (slot 1, light 2); every other failed index goes to slot 3
// and light 4.
bool Caution(int32_t word) {
    switch (word) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11: case 17: return true;
    default: return false;
    }
}

}  // namespace

// With the copy zeroed, the next scan treats every nonzero damage word as newly failed.
void avion_CueSystemsReset(void) { memset(avion_cue_Flight.avion_Cues.systems, 0, sizeof avion_cue_Flight.avion_Cues.systems); }

// Value-initialising gives zero slots, lastCue 0, weaponType -1 and no lights.
void avion_CuesReset(void) { avion_cue_Flight = {}; }

// A cue outside 1..9, or the cockpit-layers view flag being off, does nothing, not even the light.
// The shared trigger event is rebuilt from zero on each call.
void avion_CuePlay(int32_t cue) {
    if (cue < 1 || cue > 9 || !(view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS)) return;
    SndTrigEvent& e = sound_Process.sndtrig;
    e = SndTrigEvent{};
    e.volume = 255;
    e.voice = AVION_COCKPIT_VOICE;
    e.type = 14;
    e.subtype = 11;
    e.id = kCues[cue].trigger;
    // The light is set before the sound-table test, so it shows even when no sound can play.
    avion_cue_Flight.avion_WarningLights |= kCues[cue].light;
    if (sim_Flight.flight_jet.jet_SoundTable) sndtrig_Trigger(&e, sim_Flight.flight_jet.jet_SoundTable);
}

int32_t avion_WarningCuesScan(const AvionCueInputs& in) {
    AvionCueState& c = avion_cue_Flight.avion_Cues;
    uint8_t* s = c.slots;
    // 1: the time since the last cue; a busy voice holds the lights.
    uint32_t interval = 0;
    // While the voice speaks, interval stays 0, so the lights are kept and step 7 never speaks.
    if (!in.voiceBusy) {
        // Unsigned subtraction keeps the interval right across a wrap of the tick counter.
        interval = in.now - c.lastCueTime;
        // For example, lastCueTime 100 and now 131 give an interval of 31: the lights clear and a
        // cue may be spoken.
        if (interval >= 31) avion_cue_Flight.avion_WarningLights = 0;
    }
    // 2: newly failed systems.
    for (int32_t i = 0; i < AVION_CUE_SYSTEMS; i++) {
        // Only a change to a nonzero word counts, and index 16 is never reported.
        if (!in.systems[i] || in.systems[i] == c.systems[i] || i == 16) continue;
        if (Caution(i)) {
            s[1] = 2;
            avion_cue_Flight.avion_WarningLights |= 2;
        } else {
            s[3] = 1;
            avion_cue_Flight.avion_WarningLights |= 4;
        }
    }
    // 3: the gear word's rising edge.
    if (in.gearWord && !c.gearWord) {
        // On the ground or with the gear not down, only light 0x10 is set. Otherwise slot 1 is
        // marked 8 and light 8 is set.
        if ((in.flags & PLANE_ON_GROUND) || !(in.flags & PLANE_GEAR_DOWN)) {
            avion_cue_Flight.avion_WarningLights |= 0x10;
        } else {
            s[1] = 8;
            avion_cue_Flight.avion_WarningLights |= 8;
        }
    }
    // Kept so that the next frame sees only a rising edge.
    c.gearWord = in.gearWord;
    // 4: overspeed, once on the way up.
    if (in.speed > 790.0f && !(c.speed > 790.0f)) {
        // This fires only on the frame the speed passes 790 knots, because it is compared with the
        // previous frame's speed.
        s[1] = 32;
        avion_cue_Flight.avion_WarningLights |= 0x20;
    }
    c.speed = in.speed;
    // 5: the other slots.
    if (!(in.flags & (PLANE_ON_GROUND | PLANE_GEAR_DOWN)) && in.warning) {
        // Slot 0 (cue 9) is set only from idle, so once played (2) it is not re-armed until the
        // condition clears.
        if (!s[0]) s[0] = 1;
    } else {
        s[0] = 0;
        avion_cue_Flight.avion_WarningLights &= ~1;
    }
    if (in.newCueBit) s[5] = 1;
    // Slot 2 (cue 7) latches the same way while fuel is below the warning level.
    if (in.fuel < in.fuelWarning) {
        if (!s[2]) s[2] = 1;
    } else {
        s[2] = 0;
    }
    // Both bits set go to slot 6 (cue 3), bit 0 alone to slot 7 (cue 2), and bit 1 alone to slot 8
    // (cue 1).
    const uint32_t cm = in.countermeasures & 3;
    if (cm == 3) s[6] = 1;
    else if (cm == 1) s[7] = 1;
    else if (cm == 2) s[8] = 1;
    if (in.storeSuppress) {
        s[4] = 0;
    } else if (in.weaponType != -1) {
        // A new weapon arms slot 4 (cue 5) when no store is left. For the same weapon, the slot is
        // re-armed only from idle.
        if (in.weaponType != c.weaponType) s[4] = in.storeLeft ? 0 : 1;
        else if (s[4] == 0 && !in.storeLeft) s[4] = 1;
    }
    c.weaponType = in.weaponType;
    // 6: the two highest pending cues.
    int32_t l = 0, m = 0;
    // Slots are scanned from index 0, so l and m are the two highest pending cue numbers; for
    // example, pending slots 2 and 6 give l = 7 and m = 3.
    for (int32_t i = 0; i < AVION_CUE_SLOTS; i++) {
        if (!Pending(s[i])) continue;
        if (!l) {
            l = 9 - i;
        } else {
            m = 9 - i;
            break;
        }
    }
    // 7: speak, or remember what waits.
    int32_t played = 0;
    if (!in.voiceBusy && interval >= 31) {
        // A remembered cue that outranks both is spoken first and l is remembered in its place.
        // For example, lastCue 3, l 7 and m 5 play 7 and remember 5.
        if (c.lastCue > l && c.lastCue > m) {
            played = c.lastCue;
            c.lastCue = (uint8_t)l;
        } else {
            played = l;
            if (m >= c.lastCue || c.lastCue == l) c.lastCue = (uint8_t)m;
        }
    } else if (c.lastCue < l) {
        // While speech is not allowed, the remembered cue only ever rises to the best pending one.
        c.lastCue = (uint8_t)l;
    }
    if (played) {
        avion_CuePlay(played);
        if (played == 1) printf("flares\n");
        else if (played == 2) printf("chaff\n");
        else if (played == 3) printf("counter\n");
        c.lastCueTime = in.now;
        // Cues 5, 7 and 9 live in the latching slots 4, 2 and 0, so marking them played stops
        // repeats until their condition clears.
        if (played == 5 || played == 7 || played == 9) s[9 - played] = 2;
    }
    // 8: reset for the next frame.
    s[1] = s[3] = 0;
    // Slots 1, 3 and 5 to 8 must be marked again each frame; only slots 0, 2 and 4 carry over.
    for (int32_t i = 5; i < AVION_CUE_SLOTS; i++) s[i] = 0;
    // This is the baseline for the next frame's newly-failed test.
    memcpy(c.systems, in.systems, sizeof c.systems);
    return played & 0xFF;
}

int32_t avion_WarningCuesUpdate(void) {
    AvionCueInputs in{};
    in.now = runner_Process.app_TickCount.load(std::memory_order_acquire);
    in.voiceBusy = mix_VoiceIsPlaying(AVION_COCKPIT_VOICE) != 0;
    for (int32_t i = 0; i < AVION_CUE_SYSTEMS; i++) in.systems[i] = sim_Flight.plane_player.plane_SystemsDamage[i];
    in.weaponType = sim_Flight.weapon.weapon_CurrentId;
    in.storeSuppress = sim_ClientLevel.ord.ord_Manager == nullptr;
    in.storeLeft = in.weaponType != -1 && ord_StoreAvailable(in.weaponType) != 0;
    in.countermeasures = sim_ServerLevel.weapon_decoy.weapon_DecoyCues;
    // Clearing the decoy bits after reading them makes each countermeasure event count once.
    sim_ServerLevel.weapon_decoy.weapon_DecoyCues = 0;
    if (sim_Flight.plane.plane_Current) {
        _PLANE_JET* jet = jet_Record(sim_Flight.plane.plane_Current);
        const JetState& st = jet->state;
        in.flags = sim_Flight.plane.plane_Current->flags;
        in.newCueBit = (sim_Flight.plane.plane_Current->flags & PLANE_NEW_CUE) != 0;
        // The new-cue flag is consumed the same way.
        sim_Flight.plane.plane_Current->flags &= ~(uint32_t)PLANE_NEW_CUE;
        // The gear word is 1 while the commanded and actual gear states differ.
        in.gearWord = st.gear.command != st.gear.actual ? 1 : 0;
        in.speed = st.knots;
        in.warning = st.stall;
        in.fuel = sim_ClientLevel.ord.ord_Manager ? sim_ClientLevel.ord.ord_Manager->fuelWithInternal : 0.0f;
        // Warning at 15 % of internal fuel capacity; for example, a capacity of 1000 gives 150.
        in.fuelWarning = jet->params.internalFuel * 0.15f;
    } else {
        // Without a current aircraft, fuel and threshold are both 0, so the low-fuel test stays
        // false and the flags stay 0.
        in.fuel = in.fuelWarning = 0.0f;
    }
    return avion_WarningCuesScan(in);
}
