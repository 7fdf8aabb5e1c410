// The pilot's statistics texts (shared by the campaign and statistics
// screens), the statistics screen and the splash screen.
#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"
#include "base/app.h"
#include "base/runner.h"

namespace {

// Chooses how mnu_StatsFill builds a row's value text and which pilot getter reads the row's at
// field.
enum RowKind { kCallsign, kStatus, kTime, kCount, kPair };
// A row's label area is named prefix plus row, and its value area is named prefix plus row plus
// "Stats". The kind selects the formatting, and at is the index handed to the pilot record or to
// mnu_PilotGet32.
struct StatRow {
    const char* row;
    RowKind kind;
    int32_t at;  // the count, or the fired count of a pair (hits follow)
};
// The flights' totals: counters 0..4 (air kills, landings, ground kills,
// crashes, ejections), then the shots and hits of the gun, the short and
// medium range missiles and the bombs.
const StatRow kRows[] = {
    {"Callsign", kCallsign, MNU_PILOT_CALLSIGN},
    {"Status", kStatus, MNU_PILOT_RETIRED},
    {"Time", kTime, MNU_PILOT_TIME},
    {"AirKills", kCount, MNU_PILOT_AIR_KILLS},
    {"GroundKills", kCount, MNU_PILOT_GROUND_KILLS},
    {"Landed", kCount, MNU_PILOT_LANDINGS},
    {"Ejected", kCount, MNU_PILOT_EJECTIONS},
    {"Crashed", kCount, MNU_PILOT_CRASHES},
    {"ShortRange", kPair, MNU_PILOT_SHORT_RANGE},
    {"MedRange", kPair, MNU_PILOT_MEDIUM_RANGE},
    {"Cannon", kPair, MNU_PILOT_CANNON},
    {"Bombs", kPair, MNU_PILOT_BOMBS},
    {"Score", kCount, MNU_PILOT_SCORE},
};
// There are 13 rows. This count sizes the persistent value buffers and bounds the fill loop, so a
// row added to kRows gets its buffer with it.
constexpr int32_t kRowCount = (int32_t)(sizeof kRows / sizeof kRows[0]);

// The statistics texts and the splash screen's end, for the program's run
// (each screen's enter sets them anew).
struct MnuStatsProcess {
    // The value texts stay in use by their areas until the next fill.
    char values[kRowCount][96]{};
    // The tick count at which the splash screen ends. mnu_SplashEnter sets it and mnu_SplashFrame
    // compares against it.
    uint32_t mnu_SplashEnd = 0;
};
// The one instance, shared by the statistics fill and the splash screen.
MnuStatsProcess mnu_stats_Process;
LIFE_PROCESS_RECORD(mnu_stats_Process)
// Marks a value area already moved beside its labels.
constexpr int32_t kAreaMoved = 0x40000000;

// Looks up a localized string by key and falls back to the empty string when the key or its text
// is missing, so the snprintf calls always receive a valid pointer.
const char* StringText(MnuContext* c, const char* key) {
    MnuString* s = mnu_StringFind(c, key);
    return s && s->text ? s->text : "";
}

// With prefix "TxtSt" and row "Time", the name is "TxtStTimeStats". snprintf cuts longer names to
// fit size.
void ValueName(const char* prefix, const char* row, char* out, size_t size) {
    snprintf(out, size, "%s%sStats", prefix, row);
}

// Measures every label area in its own font and takes the widest width. It then shifts each value
// area right by that width, so all values start in one column past the longest label. For example,
// labels 80, 120 and 95 pixels wide move every value area 120 pixels right.
void MoveValuesOnce(MnuContext* c, const char* prefix) {
    int32_t widest = 0;
    for (const StatRow& r : kRows) {
        char name[MNU_NAME];
        snprintf(name, sizeof name, "%s%s", prefix, r.row);
        MnuTextArea* a = mnu_TextAreaFind(c, name);
        // A label area that the window lacks is skipped and does not count toward the widest
        // width.
        if (!a) continue;
        int32_t w = 0;
        mnu_TextMeasure(c, a->fontName, a->text, &w, nullptr);
        if (w > widest) widest = w;
    }
    for (const StatRow& r : kRows) {
        char name[MNU_NAME];
        ValueName(prefix, r.row, name, sizeof name);
        MnuTextArea* a = mnu_TextAreaFind(c, name);
        // The flag makes the shift happen once per area, so later fills of the same prefix do not
        // push the values further right each time.
        if (a && !(a->flags & kAreaMoved)) {
            a->flags |= kAreaMoved;
            // Both edges move by the same amount, so the area keeps its width.
            a->left += widest;
            a->right += widest;
        }
    }
}

}  // namespace

// Writes the localized fired, hit and ratio labels. Each count is left-justified in 8 columns,
// with a space where a plus sign would go. For example, fired 40 and hits 10 give a ratio of
// 10/40*100, which prints as 25.0.
void mnu_StatsPairFormat(MnuContext* c, uint32_t fired, uint32_t hits, char* out, size_t size) {
    // No shots fired shows 0.0 rather than a division by zero.
    double ratio = fired && hits ? (double)hits / (double)fired * 100.0 : 0.0;
    snprintf(out, size, "%s%- 8d%s%- 8d%s %2.1f", StringText(c, "ST_FIRED"), (int)fired, StringText(c, "ST_HIT"),
             (int)hits, StringText(c, "ST_RATIO"), ratio);
}

// Turns minutes into hours and minutes, so 125 gives "02:05". Hours are not capped, so 6000
// minutes gives "100:00".
void mnu_StatsTimeFormat(uint32_t minutes, char* out, size_t size) {
    snprintf(out, size, "%02d:%02d", (int)(minutes / 60), (int)(minutes % 60));
}

// Builds every row's text into its own slot of mnu_stats_Process.values and points the matching
// value area at it. It does nothing without a context or a prefix.
void mnu_StatsFill(MnuContext* c, const char* prefix) {
    if (!c || !prefix) return;
    // The layout is settled before any text is set, so the first fill already shows values in
    // their column.
    MoveValuesOnce(c, prefix);
    for (int32_t i = 0; i < kRowCount; i++) {
        const StatRow& r = kRows[i];
        char name[MNU_NAME];
        ValueName(prefix, r.row, name, sizeof name);
        // Each row writes its own buffer, because its area keeps using the text after this call
        // returns.
        char* text = mnu_stats_Process.values[i];
        switch (r.kind) {
            case kCallsign:
                mnu_PilotCallsign(&menu_Process.mnu_pilot.mnu_Pilot, text, sizeof mnu_stats_Process.values[i]);
                break;
            case kStatus:
                snprintf(text, sizeof mnu_stats_Process.values[i], "%s",
                         StringText(c, menu_Process.mnu_pilot.mnu_Pilot.record[r.at] ? "ST_RETIRED" : "ST_ACTIVE"));
                break;
            case kTime:
                // The time counter is read as minutes.
                mnu_StatsTimeFormat(mnu_PilotGet32(r.at), text, sizeof mnu_stats_Process.values[i]);
                break;
            case kCount:
                snprintf(text, sizeof mnu_stats_Process.values[i], "%d", (int)mnu_PilotGet32(r.at));
                break;
            case kPair:
                // The hits are read from the counter four past the fired count, as the at field's
                // comment says they follow.
                mnu_StatsPairFormat(c, mnu_PilotGet32(r.at), mnu_PilotGet32(r.at + 4), text, sizeof mnu_stats_Process.values[i]);
                break;
        }
        mnu_TextAreaSetText(c, name, text);
    }
}

// Empties every value area of the prefix. Areas already shifted by MoveValuesOnce stay where they
// are.
void mnu_StatsClear(MnuContext* c, const char* prefix) {
    if (!c || !prefix) return;
    for (const StatRow& r : kRows) {
        char name[MNU_NAME];
        ValueName(prefix, r.row, name, sizeof name);
        mnu_TextAreaSetText(c, name, "");
    }
}

// ---------------------------------------------------------------------------
// The statistics screen.

namespace {

// The draw pass, a window's text areas and the images.
void WindowPage(const char* window) {
    // Draws nothing without a context. Otherwise it runs the general draw, then the named window's
    // texts, then the image areas, in that order.
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, window);
    mnu_ImageAreasDraw(c);
}

// The page routine handed to mnu_ScreenDraw for the statistics window.
void StatsPage(void) { WindowPage("WndStats"); }

}  // namespace

// Accept and cancel both lead to cbStatsBack, and the key callbacks are set even when there is no
// context. With a context, the routine closes every window, shows only WndStats, and fills the
// rows under the "TxtSt" prefix.
void mnu_StatsEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    mnu_AcceptKeyCallbackSet(cbStatsBack);
    mnu_CancelKeyCallbackSet(cbStatsBack);
    if (!c) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndStats");
    mnu_WindowShow(c, "WndStats");
    mnu_CursorSet(c, "Cursor1");
    mnu_StatsFill(c, "TxtSt");
}

void mnu_StatsDraw(void) {
    // Skips drawing while there is no menu context.
    if (menu_Process.mnu_tables.mnu_Context) mnu_ScreenDraw(StatsPage);
}

void cbStatsBack(int32_t) {
    // Once the leave flag is set, a second key press before the state changes does nothing.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // Returning from the statistics screen leads to the mission briefing state.
    runner_Process.app_Runner.nextState = &WndMisBrief;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

// ---------------------------------------------------------------------------
// The splash screen.

namespace {

// The splash screen's length, counted in ticks of app_TickCount.
constexpr uint32_t kSplashTicks = 1200;

// A relaxed load is enough, because only the counter's own value is used and no other data is
// ordered by it.
uint32_t Now(void) { return runner_Process.app_TickCount.load(std::memory_order_relaxed); }

void SplashPage(void) { WindowPage("WndSplash"); }

}  // namespace

// The end time is set even without a context, so mnu_SplashFrame still ends the splash after
// kSplashTicks.
void mnu_SplashEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    if (MnuContext* c = menu_Process.mnu_tables.mnu_Context) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndSplash");
        mnu_WindowShow(c, "WndSplash");
        mnu_CursorSet(c, "Cursor1");
        mnu_Update(c);
        // The splash window slides in, drawn by SplashPage, using the forward transition.
        mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndSplash", SplashPage, "TRANSITION_IN", nullptr);
    }
    // The addition may wrap. For example, Now() at 0xFFFFFF00 gives an end of 0x3B0, and the
    // signed difference test in mnu_SplashFrame still waits the full 1200 ticks.
    mnu_stats_Process.mnu_SplashEnd = Now() + kSplashTicks;
}

int32_t mnu_SplashFrame(void) {
    // Window messages are handled before the timeout and leave checks on every frame.
    app_PumpMessagesEx();
    // Unsigned distance, so that the tick count may wrap.
    if ((int32_t)(Now() - mnu_stats_Process.mnu_SplashEnd) >= 0) menu_Process.mnu_main.mnu_LeaveFlag = 1;
    // Returns 1 once the leave flag is set, whether by the timeout or by cbSplashExit, and 0 while
    // the splash goes on.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    return 0;
}

void mnu_SplashDraw(void) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_ScreenDraw(SplashPage);
}

// Leaving the splash screen sets no next state and marks the state chain as ended.
void mnu_SplashLeave(void) {
    runner_Process.app_Runner.nextState = nullptr;
    runner_Process.app_Runner.chainEnded = 1;
}

// Ends the splash at once. It sets the same runner state as mnu_SplashLeave plus the leave flag,
// so the next mnu_SplashFrame returns 1.
void cbSplashExit(int32_t) {
    runner_Process.app_Runner.nextState = nullptr;
    runner_Process.app_Runner.chainEnded = 1;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}
