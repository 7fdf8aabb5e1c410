/*
 * Each span keeps a fixed table of reset routines; life_Begin runs them in registration order and
 * life_End in reverse. A separate table holds records, which life_RecordsCheck walks to compare a
 * span's records with clean ones. Registration fills both tables at start-up. While a span's
 * resets are running, a per-span depth counter makes any further Begin or End of that span return
 * at once. The optional watch hears of each reset before it runs, then gets one closing call with
 * a null reset.
 */
#include "base/life.h"

namespace {

struct LifeEntry {
    LifeReset reset;
    const char* owner;
};

struct LifeTable {
    LifeEntry entries[LIFE_RESETS_MAX];
    int32_t count;
};

LifeTable g_life[LIFE_SPANS];
struct RecordTable {
    LifeRecord entries[LIFE_RECORDS_MAX];
    int32_t count;
};
RecordTable g_records;
// A reset that opens or closes a span of its own would run the tables
// without end.
int32_t g_depth[LIFE_SPANS];
LifeWatch g_watch;

void Run(LifeSpan span, int32_t begun, LifeReset reset) {
    if (g_watch) g_watch(span, begun, reset);
    reset();
}

void Ran(LifeSpan span, int32_t begun) {
    if (g_watch) g_watch(span, begun, nullptr);
}

bool Known(LifeSpan span) { return span >= 0 && span < LIFE_SPANS; }

}  // namespace

int32_t life_Register(LifeSpan span, LifeReset reset, const char* owner) {
    if (!Known(span) || !reset) return -1;
    LifeTable& t = g_life[span];
    // Duplicates are found by comparing routine addresses, so registering the same reset again
    // changes nothing and still returns 0.
    for (int32_t i = 0; i < t.count; i++)
        if (t.entries[i].reset == reset) return 0;
    if (t.count >= LIFE_RESETS_MAX) return -1;
    t.entries[t.count++] = {reset, owner ? owner : "?"};
    return 0;
}

void life_Begin(LifeSpan span) {
    if (!Known(span) || g_depth[span]) return;
    g_depth[span]++;
    const LifeTable& t = g_life[span];
    for (int32_t i = 0; i < t.count; i++) Run(span, 1, t.entries[i].reset);
    g_depth[span]--;
    Ran(span, 1);
}

void life_End(LifeSpan span) {
    if (!Known(span) || g_depth[span]) return;
    g_depth[span]++;
    const LifeTable& t = g_life[span];
    for (int32_t i = t.count - 1; i >= 0; i--) Run(span, 0, t.entries[i].reset);
    g_depth[span]--;
    Ran(span, 0);
}

void life_WatchSet(LifeWatch watch) { g_watch = watch; }

int32_t life_RecordRegister(LifeSpan span, const char* name, const char* file, LifeClean clean) {
    if (!Known(span) || !name) return -1;
    RecordTable& t = g_records;
    // Name and file are compared as pointers, not as text, so the same record registered from the
    // same file is added once.
    for (int32_t i = 0; i < t.count; i++)
        if (t.entries[i].name == name && t.entries[i].file == file) return 0;
    if (t.count >= LIFE_RECORDS_MAX) return -1;
    t.entries[t.count++] = {span, name, file ? file : "?", clean};
    return 0;
}

int32_t life_RecordCount(void) { return g_records.count; }

const LifeRecord* life_RecordGet(int32_t index) {
    return index >= 0 && index < g_records.count ? &g_records.entries[index] : nullptr;
}

int32_t life_RecordsCheck(LifeSpan span, void (*dirty)(const LifeRecord& record)) {
    int32_t compared = 0;
    for (int32_t i = 0; i < g_records.count; i++) {
        const LifeRecord& r = g_records.entries[i];
        // Records of other spans are skipped, as are those with no clean routine (process records
        // and objects); neither is counted in the result.
        if (r.span != span || !r.clean) continue;
        compared++;
        if (!r.clean() && dirty) dirty(r);
    }
    return compared;
}
