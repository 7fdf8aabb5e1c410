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
// A reset that opens or closes a span of its own would run the tables
// without end.
int32_t g_depth[LIFE_SPANS];

bool Known(LifeSpan span) { return span >= 0 && span < LIFE_SPANS; }

}  // namespace

int32_t life_Register(LifeSpan span, LifeReset reset, const char* owner) {
    if (!Known(span) || !reset) return -1;
    LifeTable& t = g_life[span];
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
    for (int32_t i = 0; i < t.count; i++) t.entries[i].reset();
    g_depth[span]--;
}

void life_End(LifeSpan span) {
    if (!Known(span) || g_depth[span]) return;
    g_depth[span]++;
    const LifeTable& t = g_life[span];
    for (int32_t i = t.count - 1; i >= 0; i--) t.entries[i].reset();
    g_depth[span]--;
}

int32_t life_Count(LifeSpan span) { return Known(span) ? g_life[span].count : 0; }

const char* life_Owner(LifeSpan span, int32_t n) {
    if (!Known(span) || n < 0 || n >= g_life[span].count) return nullptr;
    return g_life[span].entries[n].owner;
}

void life_Clear(void) {
    for (LifeTable& t : g_life) t.count = 0;
}
