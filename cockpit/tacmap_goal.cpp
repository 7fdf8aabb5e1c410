// The mission result: at the end of flight the statistics, handed to the
// front end for the campaign position, the pilot's totals and the mission
// score (cockpit_upcalls_Process.cockpit_Menu), and the counter dump. The goals and the outcome they
// decide are the simulation's (sim/goals.h).
#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "base/life.h"
#include "platform/le.h"
#include "base/mem.h"
#include "cockpit/tacmap.h"
#include "cockpit/upcalls.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "net/client.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/world_state.h"

// Holds the front end's statistics image and campaign progress; tacmap_MissionEnd rewrites the
// image only for a counted mission.
TacmapGoalProcess tacmap_goal_Process;
LIFE_PROCESS_RECORD(tacmap_goal_Process)

namespace {
// The application tick count cut to 32 bits; tacmap_MissionEnd reads it as unsigned, so the
// flown-time subtraction stays right across a wrap.
int32_t Now(void) { return static_cast<int32_t>(runner_Process.app_TickCount.load(std::memory_order_acquire)); }
}  // namespace

// ---- Statistics ----

void tacmap_StatisticsGather(TacmapStatistics* s) {
    // A null target is ignored; otherwise every field is zeroed first, so the sums below start
    // from 0 and unused type records read 0.
    if (!s) return;
    *s = TacmapStatistics{};
    // Counters 0, 1, 3 and 4 come from the player's plane; counter 2 is summed from the weapon
    // records below and counters 5..7 stay zero.
    s->counter[0] = sim_Flight.plane_player.plane_Stats.kills;
    s->counter[1] = sim_Flight.plane_player.plane_Stats.landings;
    s->counter[3] = sim_Flight.plane_player.plane_Stats.crashes;
    s->counter[4] = sim_Flight.plane_player.plane_Stats.ejections;
    // Records 1..4 are the gun, the two missile families and the bombs, each
    // with its shots, hits, air kills and ground kills (the debriefing's
    // columns); record 0 sums them. Counter 2 is every ground kill.
    for (int32_t c = 0; c < 4; c++) {
        // Record c + 1 holds weapon class c, leaving record 0 for the totals.
        TacmapWeaponRecord& r = s->weapon[c + 1];
        r.type = c;
        r.count[0] = sim_Process.weapon_hit.weapon_Stats.shots[c];
        r.count[1] = sim_Process.weapon_hit.weapon_Stats.hits[c];
        r.count[2] = sim_Process.weapon_hit.weapon_Stats.kills[c][WEAPON_KILL_AIR];
        r.count[3] = sim_Process.weapon_hit.weapon_Stats.kills[c][WEAPON_KILL_GROUND];
        s->counter[2] += r.count[3];
        // Record 0 sums each column, e.g. 10 gun shots and 4 missile shots give 14 shots.
        for (int32_t k = 0; k < 4; k++) s->weapon[0].count[k] += r.count[k];
    }
    // Type -1 marks record 0 as the total rather than one weapon class.
    s->weapon[0].type = -1;
    // The event list's count is clamped to 0..PLANE_WEAPON_STATS, so a negative count gives no
    // type records.
    const int32_t n = sim_Process.plane_events.plane_WeaponStatsCount < 0 ? 0 : (sim_Process.plane_events.plane_WeaponStatsCount > PLANE_WEAPON_STATS ? PLANE_WEAPON_STATS : sim_Process.plane_events.plane_WeaponStatsCount);
    s->typeCount = n;
    for (int32_t i = 0; i < n; i++) {
        s->types[i].type = sim_Process.plane_events.plane_WeaponStats[i].type;
        for (int32_t k = 0; k < 4; k++) s->types[i].count[k] = sim_Process.plane_events.plane_WeaponStats[i].counter[k];
    }
}

namespace {
// Six 32-bit words, 24 bytes: the type, the four counts and a zero word.
void RecordPut(uint8_t* p, const TacmapWeaponRecord& r) {
    LeSpanWriter w(p, 24);
    w.i32(r.type);
    for (int32_t k = 0; k < 4; k++) w.i32(r.count[k]);
    w.i32(0);
}
}  // namespace

void tacmap_StatisticsImage(const TacmapStatistics* s, uint8_t* out) {
    if (!out) return;
    // The image is zeroed before anything else, so a null statistics pointer leaves it all zero
    // and bytes past the last type record stay zero.
    memset(out, 0, TACMAP_STATISTICS_SIZE);
    if (!s) return;
    // Layout: counters at bytes 0..31, the five weapon records at 32..151, the type count at 152,
    // type records from 156; 32 records end at byte 924.
    LeSpanWriter w(out, 32);
    for (int32_t i = 0; i < TACMAP_STAT_COUNTERS; i++) w.i32(s->counter[i]);
    for (int32_t i = 0; i < TACMAP_WEAPON_RECORDS; i++) RecordPut(out + 32 + 24 * i, s->weapon[i]);
    LeSpanWriter(out + 152, 4).i32(s->typeCount);
    // The count is stored as given, but at most 32 records are laid out, so the loop never writes
    // past the image.
    for (int32_t i = 0; i < s->typeCount && i < TACMAP_TYPE_RECORDS; i++) RecordPut(out + 156 + 24 * i, s->types[i]);
}

// ---- Mission end ----

int32_t tacmap_MissionScore(const TacmapStatistics* s, int32_t points, int32_t bonusDone, int32_t reduced) {
    if (!s) return 0;
    // Products in 64 bits: the counters come from a whole flight.
    const int64_t k1 = s->weapon[1].count[2], k2 = s->weapon[2].count[2], k3 = s->weapon[3].count[2];
    const int64_t c0 = s->counter[0], c1 = s->counter[1], c2 = s->counter[2];
    // Only the low 16 bits of points count. Example: points 500, k1 1, k2 2, one landing, three
    // air kills, two ground kills, one bonus, k3 0: 500 + 1 + 75 x 4 + 250 x 9 = 3051; reduced,
    // 3051 x 3 / 4 gives 2288.
    int64_t score = static_cast<int64_t>(points & 0xFFFF) + k1 + 75 * (k2 + 2 * c1) + 250 * (c0 + 2 * (c2 + bonusDone)) +
                    100 * k3;
    if (reduced) score = score * 3 * 16384 / 65536;  // toward zero
    // The clamp is symmetric, so -0x7FFFFFFF is the lowest score returned.
    if (score > 0x7FFFFFFF) score = 0x7FFFFFFF;
    if (score < -0x7FFFFFFF) score = -0x7FFFFFFF;
    return static_cast<int32_t>(score);
}

void tacmap_MissionEnd(void) {
    // Single-player only, and once until the done flag is cleared; the flag is set before any
    // upcall, so a repeated call does nothing.
    if (!world_Process.level.level_GameMode.singlePlayer || sim_Process.goals.tacmap_MissionEndDone) return;
    sim_Process.goals.tacmap_MissionEndDone = 1;
    TacmapStatistics s;
    tacmap_StatisticsGather(&s);
    if (sim_Flight.goals.tacmap_MissionCounted) {
        // Only a won mission moves the campaign on: one failed, left
        // incomplete or abandoned is flown again.
        if (sim_Process.goals.tacmap_MissionOutcome == 1) call_IfSet(cockpit_upcalls_Process.cockpit_Menu.missionResultRecord);
        else call_IfSet(cockpit_upcalls_Process.cockpit_Menu.missionFailedRecord);
        // The front end's copy of the mission options and the statistics image are refreshed only
        // for a counted mission.
        memcpy(world_Process.level.level_MissionOptionsFrontEnd, world_Process.level.level_MissionOptions, sizeof world_Process.level.level_MissionOptionsFrontEnd);
        tacmap_StatisticsImage(&s, tacmap_goal_Process.tacmap_FrontEndStatistics);
    }
    // An uncounted outcome 3 stops here: no flown time, totals or score are added and the pilot is
    // not saved.
    if (sim_Process.goals.tacmap_MissionOutcome == 3 && !sim_Flight.goals.tacmap_MissionCounted) {
        plat_SimLog("goals", "mission end outcome=3 not counted");
        return;
    }
    const uint32_t now = static_cast<uint32_t>(Now());
    // Flown ticks leave out paused time; the total is passed divided by 2400, e.g. 48000 ticks
    // give 20.
    const uint32_t flown = now - sim_Process.goals.tacmap_FlightStartTick - sim_Flight.goals.tacmap_PausedTicks;
    call_IfSet(cockpit_upcalls_Process.cockpit_Menu.pilotTotalsAdd, &s, flown / 2400);
    // A score is added for a won mission or for any counted one.
    if (sim_Process.goals.tacmap_MissionOutcome == 1 || sim_Flight.goals.tacmap_MissionCounted) call_IfSet(cockpit_upcalls_Process.cockpit_Menu.missionScoreAdd, &s);
    call_IfSet(cockpit_upcalls_Process.cockpit_Menu.pilotSave);
    plat_SimLog("goals", "mission end outcome=%d counted=%d", sim_Process.goals.tacmap_MissionOutcome, sim_Flight.goals.tacmap_MissionCounted);
}

// ---- Counter dump (debug overlay) ----

void tacmap_CounterDumpDraw(void) {
    const BitmapFont* font = world_Flight.level.level_Fonts[0];
    // The box is drawn even when the font is missing.
    tacmap_PageBox(10, 10, 310, 230, 10, 10, 300, 220, 5);
    if (!font) return;
    for (int32_t i = 0; i < TACMAP_MISSION_COUNTERS; i++) {
        const int32_t v = tacmap_MissionCounter(i);
        char line[24];
        snprintf(line, sizeof line, "%3d:%d", (int)i, (int)v);
        // Fourteen counters per row in layout units; counter 15 sits at column 1 of row 1, x 56
        // and y 22.
        const int32_t x = tacmap_Scaled(16 + 40 * (i % 14)), y = tacmap_Scaled(12 + 10 * (i / 14));
        // Nonzero counters use page colour 4, zero ones colour 5.
        tacmap_PageText(line, font, x, y, v ? 4 : 5);
    }
}
