// The front end's side of a flight's end: the campaign position booked in the
// mission list, the flight added into the pilot record's totals and the
// mission score; and the front end's table for the cockpit.
#include "menu/result.h"

#include "base/settings.h"
#include "cockpit/tacmap.h"
#include "menu/brief.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "platform/simlog.h"
#include "sim/sim_state.h"

// Adds five statistic counters, then two counts for each weapon slot 1 to 4, then the flight
// minutes, each onto its pilot-record word by read, add and write. Slot 0 of s->weapon is never
// read. A null s leaves the record untouched, minutes included. The sums are unsigned 32-bit and
// wrap modulo 2^32.
void tacmap_PilotTotalsAdd(const TacmapStatistics* s, uint32_t minutes) {
    if (!s) return;
    for (int32_t i = 0; i < 5; i++) {
        const int32_t at = MNU_PILOT_COUNTER_AT[i];
        mnu_PilotSet32(at, mnu_PilotGet32(at) + static_cast<uint32_t>(s->counter[i]));
    }
    for (int32_t r = 1; r <= 4; r++)
        for (int32_t k = 0; k < 2; k++) {
            // Each slot owns a block of MNU_PILOT_WEAPON_STRIDE, and its two counts sit 4 apart.
            // For example r = 3, k = 1 gives MNU_PILOT_WEAPONS + 2 * stride + 4.
            const int32_t at = MNU_PILOT_WEAPONS + MNU_PILOT_WEAPON_STRIDE * (r - 1) + 4 * k;
            mnu_PilotSet32(at, mnu_PilotGet32(at) + static_cast<uint32_t>(s->weapon[r].count[k]));
        }
    mnu_PilotSet32(MNU_PILOT_TIME, mnu_PilotGet32(MNU_PILOT_TIME) + minutes);
}

// The score comes from the statistics, the goal bonus flag of the current flight and whether
// LOADOUT_TYPE equals 1. It is added to the pilot's score word as unsigned 32-bit arithmetic and
// then logged.
void tacmap_MissionScoreAdd(const TacmapStatistics* s) {
    // The aircraft record carries no points word of its own yet: P is 0.
    const int32_t score = tacmap_MissionScore(s, 0, sim_Flight.goals.tacmap_BonusDone, settings_Process.app_Settings.LOADOUT_TYPE == 1);
    mnu_PilotSet32(MNU_PILOT_SCORE, mnu_PilotGet32(MNU_PILOT_SCORE) + static_cast<uint32_t>(score));
    plat_SimLog("goals", "mission score=%d", score);
}

namespace {

// The campaign's table of the front end: word 0 the chapters found, then
// the missions of each.
void CampaignTable(TacmapCampaign& c) {
    // A first count of TACMAP_CHAPTERS or more is cut to TACMAP_CHAPTERS - 1, so chapterCount can
    // index the per-chapter arrays. A negative count passes through unchanged.
    c.chapterCount = menu_Process.mnu_quick.mnu_MissionFileCounts[0] < TACMAP_CHAPTERS ? menu_Process.mnu_quick.mnu_MissionFileCounts[0] : TACMAP_CHAPTERS - 1;
    for (int32_t i = 0; i < TACMAP_CHAPTERS; i++) {
        // Chapter i takes its count from entry i + 1, and entries past MNU_MISSION_FILES read as
        // 0. The count is clamped into a byte, so 300 becomes 255 and -2 becomes 0.
        const int32_t n = i + 1 < MNU_MISSION_FILES ? menu_Process.mnu_quick.mnu_MissionFileCounts[i + 1] : 0;
        c.missionCount[i] = static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
    }
}

}  // namespace

// A failed flight marks the mission flown and sets the returned flag to 1 but leaves chapter and
// mission unchanged, so the same mission stays current.
void tacmap_MissionFailedRecord(void) {
    CampaignTable(tacmap_goal_Process.tacmap_Campaign);
    if (MnuMissionHeader* h = mnu_MissionFind(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), mnu_PilotGet16(MNU_PILOT_MISSION)))
        h->header[TACMAP_HEADER_FLOWN] |= 1;
    mnu_PilotSet16(MNU_PILOT_RETURNED, 1);
}

// Books a successful flight: marks the mission flown, records it as last flown and, if higher, as
// highest in its chapter, then moves the pilot to the next mission. Past a chapter's end it moves
// to mission 1 of the next chapter. Past the final chapter it stays on that chapter's last mission
// and sets the returned flag to 2.
void tacmap_MissionResultRecord(void) {
    TacmapCampaign& c = tacmap_goal_Process.tacmap_Campaign;
    CampaignTable(c);
    int32_t chapter = mnu_PilotGet16(MNU_PILOT_CAMPAIGN);
    int32_t mission = mnu_PilotGet16(MNU_PILOT_MISSION);
    // The flown bit is set while chapter and mission still name the flight just finished, before
    // the position moves on.
    if (MnuMissionHeader* h = mnu_MissionFind(chapter, mission)) h->header[TACMAP_HEADER_FLOWN] |= 1;
    // The chapter loop stays inside the table.
    int32_t last = c.chapterCount;
    if (last < 0) last = 0;
    if (last >= TACMAP_CHAPTERS) last = TACMAP_CHAPTERS - 1;
    // A chapter outside the table leaves the table untouched, but the position still advances
    // below.
    if (chapter >= 0 && chapter < TACMAP_CHAPTERS) {
        if (c.highest[chapter] < mission) c.highest[chapter] = static_cast<uint8_t>(mission);
        c.lastFlown[chapter] = static_cast<uint8_t>(mission);
    }
    // Example: chapter 0, mission 4 and missionCount[0] of 4 give mission 5, which exceeds 4. With
    // chapterCount of 1 or more this leads to chapter 1, mission 1.
    mission++;
    mnu_PilotSet16(MNU_PILOT_RETURNED, 1);
    bool complete = true;
    // Complete is set only when every chapter 0..last has last flown its final mission. Because
    // lastFlown, not highest, is compared, replaying an earlier mission clears it again.
    for (int32_t i = 0; i <= last; i++)
        if (c.lastFlown[i] != c.missionCount[i]) complete = false;
    c.complete = complete ? 1 : 0;
    const int32_t count = chapter >= 0 && chapter < TACMAP_CHAPTERS ? c.missionCount[chapter] : 0;
    // A chapter already beyond chapterCount never changes chapter; its mission number just keeps
    // counting up.
    if (mission > count && chapter <= c.chapterCount) {
        chapter++;
        c.chapterAdvanced = 1;
        // Example: chapterCount 2, chapter 2, mission 6 of 6 gives chapter 3. That is reset to 2
        // with mission 6, and the returned flag becomes 2.
        if (chapter > c.chapterCount) {
            chapter = c.chapterCount;
            mission = chapter >= 0 && chapter < TACMAP_CHAPTERS ? c.missionCount[chapter] : 1;
            mnu_PilotSet16(MNU_PILOT_RETURNED, 2);
        } else {
            mission = 1;
        }
        // newChapter and chapterAdvanced are also set in the final-chapter case, and nothing in
        // this function clears them.
        c.newChapter = 1;
    }
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, static_cast<uint16_t>(chapter));
    mnu_PilotSet16(MNU_PILOT_MISSION, static_cast<uint16_t>(mission));
}

// Zero-initialised, so any member of CockpitMenuCalls not assigned here stays null.
CockpitMenuCalls mnu_CockpitMenuCalls(void) {
    CockpitMenuCalls c = {};
    c.missionResultRecord = tacmap_MissionResultRecord;
    c.missionFailedRecord = tacmap_MissionFailedRecord;
    c.pilotTotalsAdd = tacmap_PilotTotalsAdd;
    c.missionScoreAdd = tacmap_MissionScoreAdd;
    c.pilotSave = mnu_PilotSave;
    return c;
}
