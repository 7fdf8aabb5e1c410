// Which module state lives for which span, in one place: the start-up
// registers the table, the code that opens or closes a span runs it.
#include "shell/lifetimes.h"

#include <cstdlib>

#include "cockpit/tacmap.h"
#include "base/runner.h"
#include "input/inmapfile.h"
#include "menu/quick.h"
#include "platform/simlog.h"
#include "sim/ai.h"

namespace {

struct AppLifetime {
    LifeSpan span;
    LifeReset reset;
    const char* owner;
};

const AppLifetime app_Lifetimes[] = {
    // The menus: from their start to their shutdown, which frees every block
    // above their heap mark.
    {LIFE_MENUS, inmap_ResourceKeep, "input map text"},
    {LIFE_MENUS, mnu_QuickReset, "quick mission screen"},
    // A flight: from the in-flight state's enter to its leave.
    {LIFE_FLIGHT, tacmap_FlightClockReset, "mission result: time flown"},
    {LIFE_FLIGHT, app_TimeCompressionReset, "time compression"},
    // The server's level: from its load to its stop or reload, which free
    // the level's memory.
    {LIFE_SERVER_LEVEL, tacmap_GoalsForget, "mission goals"},
    // The units' groups point into the level's object pools: a client that
    // later flies in another game in this process must not find them.
    {LIFE_SERVER_LEVEL, ai_ClearModuleData, "unit AI groups"},
};

// The spans' names in the simulation log: one word each.
const char* const kSpanWords[LIFE_SPANS] = {"process", "menus", "flight", "server-level", "client-level", "screen"};

void DirtyRecord(const LifeRecord& r) {
    plat_SimLog("state", "dirty %s %s:%s", kSpanWords[r.span], r.file, r.name);
}

// Told of each span's end once its resets ran: every record of the span must
// be clean again.
void StateCheck(LifeSpan span, int32_t begun, LifeReset reset) {
    if (begun || reset) return;
    const int32_t compared = life_RecordsCheck(span, DirtyRecord);
    plat_SimLog("state", "end %s records=%d", kSpanWords[span], compared);
}

}  // namespace

int32_t app_LifetimesRegister(void) {
    int32_t result = 0;
    for (const AppLifetime& l : app_Lifetimes)
        if (life_Register(l.span, l.reset, l.owner) != 0) result = -1;
    if (const char* check = getenv("KRX_STATECHECK"); check && check[0] == '1') life_WatchSet(StateCheck);
    return result;
}
