// The loadout hardpoints: the named hardpoints of the two aircraft families
// with their stations, partners and store options, and the loadout
// screen's changes to the ordnance manager.
#include <cstring>

#include "base/mem.h"
#include "base/life.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sim/upcalls.h"

namespace {

// One store option as the tables give it: a weapon type and how many of it the hardpoint carries.
struct OptionSpec {
    int32_t type, count;
};
// A hardpoint's fixed description. Only the first stationCount entries of stations are read. For a
// multi-station hardpoint, stations[0] takes the pylon or rail and the rest take stores. partner
// names the other entry that the Partner functions act on.
struct HardpointSpec {
    const char* name;
    int32_t stations[4];
    int32_t stationCount;
    const char* partner;
    const OptionSpec* options;
    int32_t optionCount;
};

// Store type numbers the option tables use. They pass unchanged to ord_MountAddByType and the
// campaign stock calls, and are tested against WEAPON_TYPES.
enum : int32_t {
    AIM9M = 1, AIM120 = 2, FUELPOD300 = 10, FUELPOD304 = 11, FUELPOD370 = 12, FUELPOD396 = 13,
    FUELPOD600 = 14, AGM65B = 15, AGM65G = 16, AGM84A = 17, AGM88 = 18, AA8 = 20, AA11 = 21, AA12 = 22,
    AS10 = 23, AS12 = 24, AS14L = 25, AS14T = 26, AS17 = 27, MK20 = 29, MK82 = 30, MK83 = 31, MK84 = 32,
    JDAM500 = 33, JDAM1000 = 34, JDAM2000 = 35, KAB500KR = 36, FAB250 = 37, FAB500 = 38,
};

// Expands to an array and its element count, filling the options/optionCount pair of a
// HardpointSpec. It only works on a real array, not a pointer.
#define OPTS(a) a, (int32_t)(sizeof a / sizeof a[0])

const OptionSpec kCenter0[] = {{MK82, 1}, {JDAM500, 1}, {FUELPOD300, 1}};
const OptionSpec kWing0[] = {{AIM9M, 1}, {AIM120, 1}};
const OptionSpec kCentre37[] = {{AIM9M, 1},  {AIM120, 2}, {AGM65G, 1},  {AGM65G, 3},   {AGM65B, 1},  {AGM65B, 3},
                                {AGM84A, 1}, {AGM88, 1},  {MK20, 2},    {MK82, 1},     {MK82, 2},    {MK83, 1},
                                {MK84, 1},   {JDAM500, 1}, {JDAM500, 2}, {JDAM1000, 1}, {JDAM2000, 1}};
const OptionSpec kInner4[] = {{AGM65G, 1},  {AGM65B, 1},   {AGM84A, 1},   {MK20, 3},       {MK82, 1},
                              {MK82, 2},    {MK83, 1},     {MK84, 1},     {JDAM500, 1},    {JDAM500, 2},
                              {JDAM1000, 1}, {JDAM2000, 1}, {FUELPOD370, 1}, {FUELPOD600, 1}};
const OptionSpec kInner6[] = {{AGM65G, 1},  {AGM65B, 1},   {AGM84A, 1},   {MK20, 3},       {MK82, 2},
                              {MK82, 3},    {MK83, 1},     {MK84, 1},     {JDAM500, 1},    {JDAM500, 2},
                              {JDAM1000, 1}, {JDAM2000, 1}, {FUELPOD370, 1}, {FUELPOD600, 1}};
const OptionSpec kCenter1[] = {{KAB500KR, 1}, {FAB250, 1}, {FAB500, 1}, {FUELPOD396, 1}};
const OptionSpec kOuter1[] = {{AA11, 1}, {AA8, 1},   {AA12, 1},  {AS10, 1},
                              {AS12, 1}, {AS14L, 1}, {AS14T, 1}, {AS17, 1}};
const OptionSpec kMiddle1[] = {{AA11, 1}, {AA8, 1},   {AA12, 1},  {AS10, 1},  {AS12, 1},
                               {AS17, 1}, {AS14L, 1}, {AS14T, 1}, {FAB250, 1}};
const OptionSpec kInner1[] = {{AA8, 1},   {AA11, 1},  {AA12, 1},     {AS10, 1},   {AS12, 1},  {AS14L, 1},
                              {AS14T, 1}, {AS17, 1},  {KAB500KR, 1}, {FAB250, 2}, {FAB500, 1}, {FUELPOD304, 1}};

// Row order here is the index order of g_hardpoints[0]. Each partner string must equal another
// row's name, because ord_HardpointPartner looks it up with strcmp. "Center" has none.
const HardpointSpec kFamily0[] = {
    {"Center", {68}, 1, nullptr, OPTS(kCenter0)},
    {"HardPoint 6", {76, 79, 77, 78}, 4, "HardPoint 4", OPTS(kInner6)},
    {"HardPoint 4", {87, 90, 88, 89}, 4, "HardPoint 6", OPTS(kInner4)},
    {"HardPoint 7", {72, 75, 73, 74}, 4, "HardPoint 3", OPTS(kCentre37)},
    {"HardPoint 3", {83, 86, 84, 85}, 4, "HardPoint 7", OPTS(kCentre37)},
    {"HardPoint 8", {70, 71}, 2, "HardPoint 2", OPTS(kWing0)},
    {"HardPoint 2", {81, 82}, 2, "HardPoint 8", OPTS(kWing0)},
    {"HardPoint 9", {69}, 1, "HardPoint 1", OPTS(kWing0)},
    {"HardPoint 1", {80}, 1, "HardPoint 9", OPTS(kWing0)},
};
// Family 1 has 7 rows against family 0's 9. g_hardpoints is sized by family 0, so its last two
// rows of family 1 stay unused.
const HardpointSpec kFamily1[] = {
    {"Center", {68}, 1, nullptr, OPTS(kCenter1)},
    {"HardPoint 5", {79, 78, 77}, 3, "HardPoint 3", OPTS(kInner1)},
    {"HardPoint 3", {90, 89, 88}, 3, "HardPoint 5", OPTS(kInner1)},
    {"HardPoint 6", {75}, 1, "HardPoint 2", OPTS(kMiddle1)},
    {"HardPoint 2", {86}, 1, "HardPoint 6", OPTS(kMiddle1)},
    {"HardPoint 7", {71}, 1, "HardPoint 1", OPTS(kOuter1)},
    {"HardPoint 1", {82}, 1, "HardPoint 7", OPTS(kOuter1)},
};
#undef OPTS

constexpr int32_t kFamily0Count = (int32_t)(sizeof kFamily0 / sizeof kFamily0[0]);
constexpr int32_t kFamily1Count = (int32_t)(sizeof kFamily1 / sizeof kFamily1[0]);

// The live hardpoint records: names, stations and launch kinds from the
// tables; options and mounts filled by the loadout screen.
OrdHardpoint g_hardpoints[2][kFamily0Count];
LIFE_OBJECT(LIFE_PROCESS, g_hardpoints)
bool g_made[2];
LIFE_OBJECT(LIFE_PROCESS, g_made)

const HardpointSpec* Specs(int32_t family, int32_t* count) {
    *count = family == 1 ? kFamily1Count : kFamily0Count;
    return family == 1 ? kFamily1 : kFamily0;
}

// Builds a family's records once. g_made guards against rebuilding and is never cleared here. The
// memset also empties options and mounts, so they start null. Unused station slots get -1.
void Make(int32_t family) {
    if (g_made[family]) return;
    int32_t n;
    const HardpointSpec* s = Specs(family, &n);
    for (int32_t i = 0; i < n; i++) {
        OrdHardpoint& h = g_hardpoints[family][i];
        memset(&h, 0, sizeof h);
        // The copy is capped at 127 bytes, so the last byte, zeroed by the memset, keeps the name
        // terminated.
        size_t len = strnlen(s[i].name, sizeof h.name - 1);
        memcpy(h.name, s[i].name, len);
        for (int32_t k = 0; k < 4; k++) h.stations[k] = k < s[i].stationCount ? s[i].stations[k] : -1;
        h.stationCount = s[i].stationCount;
        // Family 0 hangs its stores on rails, family 1 drops them.
        h.launchKind = family == 1 ? ORD_LAUNCH_DROPPED : ORD_LAUNCH_RAIL;
    }
    g_made[family] = true;
}

// Maps a record back to its table row by its offset in the current family's array. It gives null
// for a record outside that range.
const HardpointSpec* SpecOf(const OrdHardpoint* h) {
    int32_t family = ord_Family(), n;
    const HardpointSpec* s = Specs(family, &n);
    int32_t i = (int32_t)(h - g_hardpoints[family]);
    return i >= 0 && i < n ? &s[i] : nullptr;
}

// Frees every option and leaves h.options null. The loop stops on the null that ends the list.
void OptionsFree(OrdHardpoint& h) {
    while (OrdOption* o = h.options) {
        h.options = o->next;
        mem_Free(o);
    }
}

// Each option goes to the head, so the list runs in reverse push order. For kWing0 with both in
// stock it reads {AIM120,1}, {AIM9M,1}, then the empty option. A failed allocation leaves the list
// unchanged.
void OptionPush(OrdHardpoint& h, int32_t type, int32_t count) {
    auto* o = static_cast<OrdOption*>(mem_AllocEx(sizeof(OrdOption), 4, "mnuOrd Weap"));
    if (!o) return;
    o->type = type;
    o->count = count;
    o->next = h.options;
    h.options = o;
}

// Forgets the option lists and the mounts of both families.
void HardpointsReset(void) {
    for (int32_t f = 0; f < 2; f++) {
        if (!g_made[f]) continue;
        for (OrdHardpoint& h : g_hardpoints[f]) {
            OptionsFree(h);
            memset(h.mounts, 0, sizeof h.mounts);
        }
    }
}

// Only the first stationCount slots are searched, so the -1 padding never matches a station of -1.
int32_t SlotOf(const OrdHardpoint* h, int32_t station) {
    for (int32_t k = 0; k < h->stationCount; k++)
        if (h->stations[k] == station) return k;
    return -1;
}

// Uses the current aircraft descriptor when its name is non-empty, else plane_TypeKrx.
const char* MountModel(bool rail) {
    const _PLANE_TYPE* t = sim_Process.plane.plane_CurrentDescriptor.name[0] ? &sim_Process.plane.plane_CurrentDescriptor : &sim_Process.plane.plane_TypeKrx;
    return rail ? t->railModel : t->mountModel;
}

// The empty mount on the first station of a multi-station hardpoint.
void PylonPut(OrdHardpoint* h, int32_t storeType) {
    int32_t family = ord_Family();
    int32_t station = h->stations[0];
    if (family == 1 && storeType != FAB250) return;
    bool rail = family == 0 && (station == 70 || station == 81);
    h->mounts[0] = ord_MountAddNamed(station, MountModel(rail), h->launchKind);
}

// Puts stores of the type on the free store stations, at most n: the count
// put.
int32_t StoresPut(OrdHardpoint* h, int32_t type, int32_t n) {
    int32_t put = 0;
    bool multi = h->stationCount > 1;
    if (multi && !h->mounts[0] && n > 0) PylonPut(h, type);
    for (int32_t k = multi ? 1 : 0; k < h->stationCount && put < n; k++) {
        if (h->mounts[k]) continue;
        ord_MountSetStore(h->stations[k], type);
        if (h->mounts[k]) put++;
    }
    return put;
}

bool Empty(const OrdHardpoint* h) {
    for (int32_t k = 0; k < h->stationCount; k++)
        if (h->mounts[k]) return false;
    return true;
}

// The largest count the hardpoint offers for the type; 0 when none.
int32_t OfferedCount(const OrdHardpoint* h, int32_t type) {
    int32_t best = 0;
    for (const OrdOption* o = h->options; o; o = o->next)
        if (o->type == type && o->count > best) best = o->count;
    return best;
}

bool Offers(const OrdHardpoint* h, int32_t type, int32_t count) {
    for (const OrdOption* o = h->options; o; o = o->next)
        if (o->type == type && o->count == count) return true;
    return false;
}

// The stations that can take stores: one fewer on a multi-station hardpoint because slot 0 holds
// the pylon. HardPoint 8 gives 1, Center gives 1.
int32_t Usable(const OrdHardpoint* h) { return h->stationCount > 1 ? h->stationCount - 1 : h->stationCount; }

}  // namespace

// Family 1 only when the menu callback is set and returns 1; any other case is family 0.
int32_t ord_Family(void) { return sim_Process.upcalls.sim_Menu.aircraftFamily && sim_Process.upcalls.sim_Menu.aircraftFamily() == 1 ? 1 : 0; }

// Any family other than 1 is taken as 0. The records are built on first use.
OrdHardpoint* ord_Hardpoints(int32_t family, int32_t* count) {
    family = family == 1 ? 1 : 0;
    Make(family);
    int32_t n;
    Specs(family, &n);
    if (count) *count = n;
    return g_hardpoints[family];
}

// With no stockGet callback every type reads as 1, so every option is offered and every store can
// be mounted.
int32_t ord_CampaignStockGet(int32_t type) {
    return sim_Process.upcalls.sim_Menu.stockGet ? sim_Process.upcalls.sim_Menu.stockGet(type) : 1;
}

void ord_CampaignStockAdd(int32_t type, int32_t delta) {
    call_IfSet(sim_Process.upcalls.sim_Menu.stockAdd, type, delta);
}

// Options are rebuilt from the tables on each begin. If the manager cannot be made, every
// hardpoint is left with no options, so CycleStore returns null. The empty option (-1, 0) is
// pushed first, so it ends up last. Options whose stock is 0 or less are left out.
void ord_LoadoutBegin(void) {
    HardpointsReset();
    if (!ord_ManagerCreate()) return;
    int32_t n;
    OrdHardpoint* hp = ord_Hardpoints(ord_Family(), &n);
    const HardpointSpec* specs = Specs(ord_Family(), &n);
    for (int32_t i = 0; i < n; i++) {
        OptionPush(hp[i], -1, 0);
        for (int32_t k = 0; k < specs[i].optionCount; k++) {
            const OptionSpec& o = specs[i].options[k];
            if (ord_CampaignStockGet(o.type) > 0) OptionPush(hp[i], o.type, o.count);
        }
    }
}

// On accept, each mount with a weapon type but no panel gets a panel with the row defaults before
// the list is sorted, recounted and saved. The hardpoints and the manager are dropped whether or
// not the loadout was accepted.
void ord_LoadoutEnd(int32_t accept) {
    if (accept && sim_ClientLevel.ord.ord_Manager) {
        for (_ORDNANCE_MOUNT* m = sim_ClientLevel.ord.ord_Manager->mounts.head; m; m = m->next)
            if (m->type >= 0 && !m->panel) ord_PanelAdd(m->type, -1, -1, -1);
        ord_PanelsSort();
        ord_Recount();
        ord_StoreListSave();
    }
    HardpointsReset();
    ord_ManagerDestroy();
}

// A null name gives null rather than reaching strcmp.
OrdHardpoint* ord_HardpointFind(const char* name) {
    if (!name) return nullptr;
    int32_t n;
    OrdHardpoint* hp = ord_Hardpoints(ord_Family(), &n);
    for (int32_t i = 0; i < n; i++)
        if (strcmp(hp[i].name, name) == 0) return &hp[i];
    return nullptr;
}

OrdHardpoint* ord_HardpointFindByStation(int32_t station) {
    int32_t n;
    OrdHardpoint* hp = ord_Hardpoints(ord_Family(), &n);
    for (int32_t i = 0; i < n; i++)
        if (SlotOf(&hp[i], station) >= 0) return &hp[i];
    return nullptr;
}

// Center's partner is null, and ord_HardpointFind turns that into a null result.
OrdHardpoint* ord_HardpointPartner(const char* name) {
    const OrdHardpoint* h = ord_HardpointFind(name);
    const HardpointSpec* s = h ? SpecOf(h) : nullptr;
    return s ? ord_HardpointFind(s->partner) : nullptr;
}

// Only mounts with a type of 0 or more count, so a pylon or rail without a weapon type is skipped.
int32_t ord_HardpointCountStores(const char* name) {
    const OrdHardpoint* h = ord_HardpointFind(name);
    if (!h) return 0;
    int32_t n = 0;
    for (int32_t k = 0; k < h->stationCount; k++) n += h->mounts[k] && h->mounts[k]->type >= 0;
    return n;
}

// The type is that of the last slot holding a weapon, and the count is the number of weapon
// mounts. Example: MK82 on stations 79 and 77 of HardPoint 6 matches the option (MK82, 2). A pair
// no option offers returns the option with a negative type, or null when there is none.
const OrdOption* ord_HardpointGetStore(const char* name) {
    const OrdHardpoint* h = ord_HardpointFind(name);
    if (!h) return nullptr;
    int32_t type = -1;
    for (int32_t k = 0; k < h->stationCount; k++)
        if (h->mounts[k] && h->mounts[k]->type >= 0) type = h->mounts[k]->type;
    int32_t count = type < 0 ? 0 : ord_HardpointCountStores(name);
    const OrdOption* empty = nullptr;
    for (const OrdOption* o = h->options; o; o = o->next) {
        if (o->type == type && o->count == count) return o;
        if (o->type < 0) empty = o;
    }
    return empty;
}

// Forward goes to the matched option's successor, wrapping to the head. Backward goes to its
// predecessor. A backward match at the head falls through to the tail. With no match, forward
// gives the head and backward the tail.
const OrdOption* ord_HardpointCycleStore(const char* name, int32_t type, int32_t count, int32_t forward) {
    const OrdHardpoint* h = ord_HardpointFind(name);
    if (!h || !h->options) return nullptr;
    const OrdOption* prev = nullptr;
    const OrdOption* last = h->options;
    for (const OrdOption* o = h->options; o; o = o->next) {
        if (o->type == type && o->count == count) {
            if (forward) return o->next ? o->next : h->options;
            if (prev) return prev;
        }
        prev = o;
        last = o;
    }
    return forward ? h->options : last;
}

// Each weapon's amount goes back to campaign stock before its mount is unlinked, because the type
// and amount are read from the mount. Pylons are unlinked without a stock change.
void ord_HardpointClear(const char* name) {
    OrdHardpoint* h = ord_HardpointFind(name);
    if (!h) return;
    for (int32_t k = 0; k < h->stationCount; k++) {
        _ORDNANCE_MOUNT* m = h->mounts[k];
        if (!m) continue;
        if (m->type >= 0) ord_CampaignStockAdd(m->type, m->amount);
        ord_MountUnlink(m);
        h->mounts[k] = nullptr;
    }
}

void ord_PartnerHardpointClear(const char* name) {
    if (const OrdHardpoint* p = ord_HardpointPartner(name)) ord_HardpointClear(p->name);
}

// The station's current mount is returned to stock and removed first. A type outside
// 0..WEAPON_TYPES-1 puts an empty pylon or rail instead. A weapon type needs stock above 0. One
// store is mounted, and stock drops by 1 only if the mount was made. k cannot be -1 here because
// the hardpoint was found by this station.
void ord_MountSetStore(int32_t station, int32_t type) {
    OrdHardpoint* h = ord_HardpointFindByStation(station);
    if (!h || !sim_ClientLevel.ord.ord_Manager) return;
    int32_t k = SlotOf(h, station);
    if (h->mounts[k]) {
        if (h->mounts[k]->type >= 0) ord_CampaignStockAdd(h->mounts[k]->type, h->mounts[k]->amount);
        ord_MountUnlink(h->mounts[k]);
        h->mounts[k] = nullptr;
    }
    if (type < 0 || type >= WEAPON_TYPES) {
        bool rail = ord_Family() == 0 && (station == 70 || station == 81);
        h->mounts[k] = ord_MountAddNamed(station, MountModel(rail), h->launchKind);
        return;
    }
    if (ord_CampaignStockGet(type) <= 0) return;
    h->mounts[k] = ord_MountAddByType(station, type, 1, h->launchKind);
    if (h->mounts[k]) ord_CampaignStockAdd(type, -1);
}

// Clearing comes first, so a rejected pair or a negative type leaves the hardpoint empty.
// StoresPut may put fewer than count when stock runs out.
void ord_HardpointSetStore(const char* name, int32_t type, int32_t count) {
    OrdHardpoint* h = ord_HardpointFind(name);
    if (!h) return;
    ord_HardpointClear(name);
    if (type < 0 || !Offers(h, type, count)) return;
    StoresPut(h, type, count);
}

void ord_PartnerSetStore(const char* name, int32_t type, int32_t count) {
    if (const OrdHardpoint* p = ord_HardpointPartner(name)) ord_HardpointSetStore(p->name, type, count);
}

// Example: count 2 of AIM9M in family 0 gives half 1. HardPoint 7 is the first fallback. HardPoint
// 8 has 1 usable station and offers (AIM9M, 1), so it is picked: a rail goes on 70 and a store on
// 71. Its partner HardPoint 2 gets the same on 81 and 82. first equals half, so the loop ends.
void ord_LoadoutAddStores(int32_t type, int32_t count) {
    // Each round fills a hardpoint and its partner with half the request;
    // what the first could not take is asked of the next pair, doubled.
    for (int32_t guard = 0; count > 0 && guard < 16; guard++) {
        // Rounds up: a request of 3 gives 2 per hardpoint.
        int32_t half = (count + 1) / 2;
        int32_t n;
        OrdHardpoint* hp = ord_Hardpoints(ord_Family(), &n);
        OrdHardpoint* pick = nullptr;
        for (int32_t i = 0; i < n; i++) {
            OrdHardpoint* h = &hp[i];
            if (!Empty(h) || !OfferedCount(h, type)) continue;
            // An exact fit, with usable stations equal to half and an option of exactly half, wins
            // at once. Otherwise the first empty hardpoint offering the type at all is kept.
            if (Usable(h) == half && Offers(h, type, half)) {
                pick = h;
                break;
            }
            if (!pick) pick = h;
        }
        if (!pick) return;
        // The pick takes half, capped at the largest count it offers.
        int32_t first = StoresPut(pick, type, half < OfferedCount(pick, type) ? half : OfferedCount(pick, type));
        OrdHardpoint* partner = ord_HardpointPartner(pick->name);
        if (partner && Empty(partner) && OfferedCount(partner, type)) {
            int32_t limit = OfferedCount(partner, type);
            StoresPut(partner, type, half < limit ? half : limit);
        }
        // Stops when the pick took its share, or when it took nothing and stayed empty. In that
        // second case, asking again would pick the same hardpoint.
        if (first >= half || (first == 0 && Empty(pick))) return;
        // The shortfall is doubled because the next round halves it again across a pair. Example:
        // half 2 with first 1 gives count 2, so the next half is 1.
        count = 2 * (half - first);
    }
}

// At most 24 entries are read, whatever the saved mountCount says, and no more than max are
// written. A null keys or types array is skipped, but the entry is still counted.
int32_t ord_LoadoutList(int32_t* keys, int32_t* types, int32_t max) {
    uint32_t n = sim_Process.ord.ord_SavedStoreList.mountCount < (uint32_t)ORD_MOUNTS_MAX ? sim_Process.ord.ord_SavedStoreList.mountCount
                                                                        : (uint32_t)ORD_MOUNTS_MAX;
    int32_t out = 0;
    for (uint32_t i = 0; i < n && out < max; i++, out++) {
        if (keys) keys[out] = sim_Process.ord.ord_SavedStoreList.mounts[i].part;
        if (types) types[out] = sim_Process.ord.ord_SavedStoreList.mounts[i].type;
    }
    return out;
}
